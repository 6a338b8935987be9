#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H
/*
 * The platform layer: all the game asks of the system it runs on (clock,
 * windows and input, dialogs, files, graphics, sound, video).
 *
 * One Platform object holds the backend's parts; it is made once at start-up
 * by name from the backend table ("sdl" for the game, "headless" for tests)
 * and reached through g_platform. A backend that cannot start gives null and
 * the caller reports it; no backend silently replaces another.
 */
#include <memory>

#include "platform/files.h"

class PlatformClock;
class PlatformWindowSystem;
class PlatformDialogs;
class GfxSystem;
class SoundSystem;
class MediaSystem;

struct Platform {
    Platform();
    virtual ~Platform();

    const char* name = "";
    std::unique_ptr<PlatformClock> clock;
    std::unique_ptr<PlatformWindowSystem> windows;
    std::unique_ptr<PlatformDialogs> dialogs;
    std::unique_ptr<PlatformFiles> files;
    std::unique_ptr<GfxSystem> gfx;       // null when no graphics device can be made
    std::unique_ptr<SoundSystem> sound;   // null when no sound device can be made
    std::unique_ptr<MediaSystem> media;   // null when no video can be decoded
};

// The platform in use; set by the program's entry (or a test) before the
// engine is created.
extern Platform* g_platform;

struct PlatformBackend {
    const char* name;
    const char* description;
    std::unique_ptr<Platform> (*create)();
};

// The backend table.
const PlatformBackend* Platform_Backends(int* count);
// Makes the named backend's platform; null when the name is unknown or the
// backend cannot start.
std::unique_ptr<Platform> Platform_Create(const char* name);

#endif
