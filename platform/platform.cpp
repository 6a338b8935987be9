/*
 * Picks a backend by exact name from a fixed table and runs its factory, and takes a platform's
 * parts down in a set order.
 */
#include "platform/platform.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/gfx_device.h"
#include "platform/media_graph.h"
#include "platform/sound_device.h"
#include "platform/window.h"

std::unique_ptr<Platform> SdlPlatform_Create();
std::unique_ptr<Platform> HeadlessPlatform_CreateDefault();

Platform* g_platform = nullptr;

// Defined here because unique_ptr needs the parts' complete types, which the header only
// forward-declares.
Platform::Platform() = default;

Platform::~Platform()
{
    // Devices go before the window system they were made on.
    media.reset();
    sound.reset();
    gfx.reset();
    // The parts left go after this body, in reverse declaration order: files, dialogs, clock.
    windows.reset();
}

namespace {

const PlatformBackend kBackends[] = {
    { "sdl", "SDL2 window, events and audio; OpenGL 3.3 core graphics; FFmpeg video", SdlPlatform_Create },
    { "headless", "test instrument: scripted messages, stepped clock, recording devices", HeadlessPlatform_CreateDefault },
};

} // namespace

const PlatformBackend* Platform_Backends(int* count)
{
    *count = int(sizeof(kBackends) / sizeof(kBackends[0]));
    return kBackends;
}

std::unique_ptr<Platform> Platform_Create(const char* name)
{
    // A null name matches no entry, so it gives null like an unknown one.
    for (const PlatformBackend& b : kBackends)
        if (name && std::strcmp(b.name, name) == 0)
            return b.create();
    return nullptr;
}
