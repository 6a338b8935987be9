#ifndef TESTS_ENGINE_GFX_FIXTURE_H
#define TESTS_ENGINE_GFX_FIXTURE_H
/*
 * The engine on the headless platform with its recording device.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_local.h"
#include "engine/gfx_local.h"
#include "platform/headless/recording_device.h"
#include "support/gfx_test_support.h"
#include "support/test_support.h"

class GfxTest : public ::testing::Test {
protected:
    // Starts the engine windowed (1366 by 768) unless fullscreen is set.
    Engine* Start(bool fullscreen = false, bool widescreen = true)
    {
        e = env.CreateEngine();
        if (!e)
            return nullptr;
        e->System_SetStateBool(ENGINE_WINDOWED, !fullscreen);
        e->System_SetStateBool(ENGINE_WIDESCREEN, widescreen);
        if (!e->System_Initiate())
            return nullptr;
        dev = Recording_Device();
        return e;
    }
    Engine_Impl* Impl() const { return static_cast<Engine_Impl*>(e); }
    EngineGfx& Gfx() const { return *Impl()->gfx; }
    RecordingGfxSystem& System() const { return *Recording_System(); }

    // The draws of the frame being drawn.
    const std::vector<RecordedDraw>& Draws() const { return dev->frame; }

    HeadlessEnv env;
    Engine* e = nullptr;
    RecordingDevice* dev = nullptr;
};

#endif
