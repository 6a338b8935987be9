#ifndef PLATFORM_GFX_DEVICE_H
#define PLATFORM_GFX_DEVICE_H
/*
 * The graphics device: what the engine relies on of a Direct3D 8 device.
 */

class PlatformWindow;

// Creates graphics devices for a window.
class GfxSystem {
public:
    virtual ~GfxSystem() = default;
};

#endif
