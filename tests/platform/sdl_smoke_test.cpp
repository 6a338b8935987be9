#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/platform.h"

namespace {

int g_frames = 0;

bool CountFrames()
{
    return ++g_frames == 5;
}

// The SDL backend under the offscreen driver: the engine starts, runs
// frames and shuts down.
TEST(SdlPlatform, EngineRunsFramesAndShutsDown)
{
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    ASSERT_NE(platform, nullptr);
    g_platform = platform.get();
    Engine* e = engineCreate(ENGINE_VERSION);
    ASSERT_NE(e, nullptr);
    e->System_SetStateBool(ENGINE_WINDOWED, true);
    e->System_SetStateBool(ENGINE_USESOUND, false);
    e->System_SetStateBool(ENGINE_SHOWSPLASH, false);
    e->System_SetStateInt(ENGINE_SCREENWIDTH, 1366);
    e->System_SetStateInt(ENGINE_SCREENHEIGHT, 768);
    ASSERT_TRUE(e->System_Initiate()) << e->System_GetErrorMessage();
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, CountFrames);
    e->System_SetStateBool(ENGINE_DONTSUSPEND, true);
    EXPECT_TRUE(e->System_Start());
    EXPECT_EQ(g_frames, 5);
    e->System_Shutdown();
    e->Release();
    g_platform = nullptr;
}

} // namespace
