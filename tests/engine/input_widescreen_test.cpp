#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/test_support.h"

namespace {

bool g_seen = false;
engineInputEvent g_event;

bool TakeOneMove()
{
    engineInputEvent ev;
    while (g_engine->Input_GetEvent(&ev))
        if (ev.type == INPUT_MOUSEMOVE) {
            g_event = ev;
            g_seen = true;
        }
    return g_seen;
}

// While widescreen fitting is active the mouse is clamped to the fitted
// back buffer (the display's own mode), not to the virtual screen's size.
TEST(InputWidescreen, PositionsClampToTheFittedBackBuffer)
{
    HeadlessEnv env;
    env.Windows().screenW = 2560;
    env.Windows().screenH = 1080;
    env.Windows().desktop = DisplayMode { 2560, 1080, 60, GFXFMT_X8R8G8B8 };
    env.Windows().modes = { env.Windows().desktop };
    Engine* e = env.CreateEngine();
    ASSERT_NE(e, nullptr);
    e->System_SetStateBool(ENGINE_WINDOWED, false);
    e->System_SetStateBool(ENGINE_WIDESCREEN, true);
    ASSERT_TRUE(e->System_Initiate());
    ASSERT_EQ(e->Gfx_GetWideScreenBorder(), 232);

    env.Windows().MouseMove(3000, 2000);
    g_seen = false;
    e->System_SetStateFunc(ENGINE_FRAMEFUNC, TakeOneMove);
    e->System_Start();
    ASSERT_TRUE(g_seen);
    EXPECT_EQ(g_event.x, 2559);
    EXPECT_EQ(g_event.y, 1079);
}

} // namespace
