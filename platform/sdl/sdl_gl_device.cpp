/*
 * The OpenGL 3.3 core graphics device.
 */
#include "platform/gfx_device.h"
#include "platform/sdl/sdl_backend.h"

std::unique_ptr<GfxSystem> SdlGl_CreateGfxSystem(SdlWindowSystem*)
{
    return nullptr;
}
