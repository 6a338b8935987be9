/*
 * The recording graphics device.
 */
#include "platform/headless/headless.h"
#include "platform/gfx_device.h"

std::unique_ptr<GfxSystem> Headless_CreateGfxSystem()
{
    return nullptr;
}
