#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "platform/keys.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "support/test_support.h"

namespace {

// Runs the whole program on the headless platform with the baked content
// tree as its program folder. hook runs once per loop round with the round's
// number; it may push input or end the run.
class StartupTest : public ::testing::Test {
protected:
    HeadlessOptions Options()
    {
        HeadlessOptions o;
        return o;
    }

    int Run(const std::function<void(int round)>& hook, int maxRounds = 3000)
    {
        int round = 0;
        env.Windows().idleHook = [&] {
            env.Clock().Advance(16);
            ++round;
            if (round >= maxRounds) {
                env.Windows().PostQuit(0);
                return;
            }
            hook(round);
        };
        return GameMain(env.platform.get());
    }

    HeadlessEnv env;
};

TEST_F(StartupTest, EngineCreationFailureShowsTheMessageAndEnds)
{
    int r = GameMain(env.platform.get(), [](int) -> Engine* { return nullptr; });
    EXPECT_EQ(r, 0);
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].text, "Cannot initialize system");
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Quillmoor6");
    EXPECT_EQ(g_engine, nullptr);
}

TEST_F(StartupTest, SystemStartFailureTearsDownInOrder)
{
    env.Windows().failRegister = true;
    int r = GameMain(env.platform.get());
    EXPECT_EQ(r, 0);
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].text, "Cannot initialize system, please reinstall");
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Dunmere");
    EXPECT_EQ(g_engine, nullptr);
    EXPECT_FALSE(env.userDir.Exists("Quillmoor6/Profiles.dat"));
    EXPECT_TRUE(env.userDir.Exists("Quillmoor6/Settings.dat")); // written at once by the start-up
}

struct DesktopCase {
    int w, h;
    bool windowAllowed;
};

void PrintTo(const DesktopCase& c, std::ostream* os)
{
    *os << c.w << "x" << c.h;
}

class WindowedModeTest : public StartupTest, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(WindowedModeTest, OnlyOnADesktopLargerThanTheVirtualScreen)
{
    env.Windows().screenW = GetParam().w;
    env.Windows().screenH = GetParam().h;
    env.Windows().desktop = DisplayMode { GetParam().w, GetParam().h, 60, 22 };
    env.Windows().modes = { env.Windows().desktop };
    bool seen = false;
    Run([&](int) {
        seen = CanWorkInWindowedMode;
        env.Windows().PostQuit(0);
    });
    EXPECT_EQ(seen, GetParam().windowAllowed);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowedModeTest,
    ::testing::Values(DesktopCase { 1366, 768, false }, DesktopCase { 1920, 768, false }, DesktopCase { 1367, 769, true }));

TEST_F(StartupTest, FromTheLogosThroughLoadingToTheGameAndOut)
{
    int state = -1;
    int gameRound = -1;
    int r = Run([&](int round) {
        if (!g_app)
            return;
        state = g_app->state;
        if (state == APP_STATE_GAME && gameRound < 0)
            gameRound = round;
        if (gameRound > 0 && round == gameRound + 5) {
            env.Windows().Close();
            return;
        }
        // Escape skips the logos; clicks continue after loading.
        if (round % 20 == 0) {
            env.Windows().KeyPress(VK_ESCAPE);
            env.Windows().Click(683, 384);
        }
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(state, APP_STATE_GAME);
    EXPECT_EQ(g_app, nullptr);
    EXPECT_FALSE(env.userDir.Exists("Quillmoor6/Profiles.dat")); // no profile was made
}

} // namespace
