/*
 * Runs GameMain on a headless platform and checks how the program starts and ends, from a refused
 * engine and an unusable pack to a full pass through the logos into the game. The fixture puts a
 * small pack in place, and its Run installs an idle hook, so a test's steps execute inside
 * GameMain, between loop rounds. Hooks follow progress through the global g_app; after GameMain
 * returns, several tests expect the globals to be null again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "platform/keys.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "support/test_support.h"
#include "tools/pack/pack_writer.h"

namespace {

// A resource pack of one small entry: enough for the start to go on.
void WriteSmallPack(const TempDir& dir)
{
    std::vector<PackSource> sources { { "level\\levels.xml", { '<', 'L', 'e', 'v', 'e', 'l', 's', '/', '>' } } };
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> warnings;
    // A fatal failure here leaves only this helper, but it happens during SetUp, so gtest skips
    // the test body and nothing runs without a pack.
    ASSERT_TRUE(PackBuild(sources, bytes, error, warnings)) << error;
    dir.Write("data.bin", bytes);
}

// Runs the whole program on the headless platform with a scratch program
// folder that holds a small pack. hook runs once per loop round with the
// round's number; it may push input or end the run.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override { WriteSmallPack(env.programDir); }

    // The hook sees rounds 1 to maxRounds - 1; the last round only posts the quit. That quit
    // carries code 0, so tests also record how far the run came instead of relying on the return
    // value alone.
    int Run(const std::function<void(int round)>& hook, int maxRounds = 3000)
    {
        int round = 0;
        // The lambda holds round, maxRounds and hook by reference, so it is valid only until Run
        // returns.
        env.Windows().idleHook = [&] {
            // At 16 ms a round, the default 3000 rounds make 48 seconds of game time, whatever the
            // real speed.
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
    // The second argument takes the place of the engine's creation and yields none.
    int r = GameMain(env.platform.get(), [](int) -> Engine* { return nullptr; });
    EXPECT_EQ(r, 1) << "a failed start is no success";
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].text, "Cannot initialize system");
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Quillmoor6");
    EXPECT_EQ(g_engine, nullptr);
}

TEST_F(StartupTest, SystemStartFailureTearsDownInOrder)
{
    env.Windows().failRegister = true;
    ::testing::internal::CaptureStderr();
    int r = GameMain(env.platform.get());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, 1) << "a failed start is no success";
    EXPECT_NE(err.find("Can't register window class"), std::string::npos) << "what failed is said: " << err;
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_EQ(env.Dialogs().boxes[0].text, "Cannot initialize system, please reinstall");
    EXPECT_EQ(env.Dialogs().boxes[0].caption, "Dunmere");
    EXPECT_EQ(g_engine, nullptr);
    // A start that fails this early leaves no profile file, though the settings file already
    // exists.
    EXPECT_FALSE(env.userDir.Exists("Quillmoor6/Profiles.dat"));
    EXPECT_TRUE(env.userDir.Exists("Quillmoor6/Settings.dat")); // written at once by the start-up
}

// Without its pack the game has nothing to show: it says which file in which
// folder, and ends.
TEST_F(StartupTest, AMissingShortOrUnreadablePackEndsTheStartWithAMessage)
{
    const std::string good = env.programDir.Read("data.bin");
    struct {
        const char* name;
        // A std::function, because one of the cases captures good and could not be a plain
        // function pointer.
        std::function<void(const TempDir&)> damage;
    } const cases[] = {
        { "missing", [](const TempDir& d) { std::filesystem::remove(d.File("data.bin")); } },
        { "cut short", [&](const TempDir& d) { d.Write("data.bin", good.substr(0, good.size() - 3)); } },
        { "only its first bytes", [](const TempDir& d) { d.Write("data.bin", std::string("\x10\0\0", 3)); } },
        { "not a file", [](const TempDir& d) {
             // A folder under the pack's name: the path exists but holds no file data. Any file
             // goes first, since create_directory cannot replace it; remove just returns false if
             // there is none.
             std::filesystem::remove(d.File("data.bin"));
             std::filesystem::create_directory(d.File("data.bin"));
         } },
    };
    for (const auto& c : cases) {
        // A fresh environment for each case, so the counts of boxes and windows below start from
        // zero.
        HeadlessEnv local;
        c.damage(local.programDir);
        ::testing::internal::CaptureStderr();
        int r = GameMain(local.platform.get());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(r, 0) << c.name;
        // Fatal, because the next line indexes the first box.
        ASSERT_EQ(local.Dialogs().boxes.size(), 1u) << c.name;
        const RecordedMessageBox& box = local.Dialogs().boxes[0];
        EXPECT_NE(box.text.find("\"data.bin\""), std::string::npos) << c.name << ": " << box.text;
        EXPECT_NE(box.text.find(local.programDir.Path()), std::string::npos) << c.name << ": " << box.text;
        EXPECT_EQ(box.icon, MessageBoxIcon::Error) << c.name;
        EXPECT_NE(err.find(box.text), std::string::npos) << c.name << ": " << err;
        EXPECT_EQ(g_engine, nullptr) << c.name;
        EXPECT_EQ(local.Windows().windowsCreated, 0) << c.name << ": no window opens on nothing";
    }
}

struct DesktopCase {
    int w, h;
    bool windowAllowed;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of DesktopCase.
void PrintTo(const DesktopCase& c, std::ostream* os)
{
    *os << c.w << "x" << c.h;
}

// WithParamInterface rather than TestWithParam, which would bring in a second ::testing::Test base
// beside the fixture's.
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

// Both sides must be larger: 1920x768 is wider than 1366x768 but no taller, so it is refused,
// while 1367x769 exceeds it by one pixel each way and is allowed.
INSTANTIATE_TEST_SUITE_P(Table, WindowedModeTest,
    ::testing::Values(DesktopCase { 1366, 768, false }, DesktopCase { 1920, 768, false }, DesktopCase { 1367, 769, true }),
    [](const ::testing::TestParamInfo<DesktopCase>& i) {
        // Gives names such as 1367x769; gtest accepts only letters, digits and underscores here.
        return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
    });

TEST_F(StartupTest, FromTheLogosThroughLoadingToTheGameAndOut)
{
    int state = -1;
    int gameRound = -1;
    int r = Run([&](int round) {
        // The hook can run while no app exists; state then keeps the last value seen, which the
        // check after the run relies on.
        if (!g_app)
            return;
        state = g_app->state;
        if (state == APP_STATE_GAME && gameRound < 0)
            gameRound = round;
        // Lets the game run five rounds before closing: first seen in round 900, it is closed in
        // round 905.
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
