#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/keys.h"
#include "platform/platform.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "support/test_support.h"

namespace {

bool ContentBaked()
{
    return GameContentBaked();
}

// The game on the headless platform with the baked content tree, as a new
// player starts it: the logos, the loading screen, a click, the game window;
// then the close box.
TEST(WholeProgram, HeadlessRunOnTheDemoContent)
{
    if (!ContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv env(options);
    int round = 0, gameRound = -1;
    int logoRounds = 0, loadingRounds = 0;
    env.Windows().idleHook = [&] {
        env.Clock().Advance(16);
        ++round;
        if (round > 5000 || !g_app) {
            env.Windows().PostQuit(0);
            return;
        }
        int state = g_app->state;
        if (state == APP_STATE_LOGO)
            ++logoRounds;
        if (state == APP_STATE_LOADING)
            ++loadingRounds;
        if (state == APP_STATE_GAME) {
            if (gameRound < 0)
                gameRound = round;
            if (round == gameRound + 10)
                env.Windows().Close();
            return;
        }
        // The logos run their course; a click every second continues once loaded.
        if (state == APP_STATE_LOADING && round % 60 == 0)
            env.Windows().Click(683, 384);
    };
    EXPECT_EQ(GameMain(env.platform.get()), 0);
    EXPECT_GT(gameRound, 0) << "the game state was never reached";
    EXPECT_GT(logoRounds, 300); // both logos shown in full (about 6.9 s)
    EXPECT_GT(loadingRounds, 20);
    EXPECT_TRUE(env.userDir.Exists("Quillmoor6/Settings.dat"));
    EXPECT_FALSE(env.userDir.Exists("Quillmoor6/Profiles.dat"));
    EXPECT_TRUE(env.Dialogs().boxes.empty());
}

// The entry on the SDL platform under the offscreen driver, fed SDL events
// from another thread until the game state is reached, then a quit.
TEST(WholeProgram, SdlRunReachesTheGameAndReturnsZero)
{
    if (!ContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    std::unique_ptr<Platform> platform = Platform_Create("sdl");
    ASSERT_NE(platform, nullptr);
    TempDir user;
    platform->files = std::make_unique<PlatformFiles>(BinaryDir() + "game/", user.Path());
    std::atomic<bool> done { false };
    std::atomic<bool> reachedGame { false };
    std::thread feeder([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            CBrackwynApp* app = g_app;
            if (app && app->state == APP_STATE_GAME) {
                reachedGame = true;
                break;
            }
            SDL_Event e {};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            SDL_PushEvent(&e);
            SDL_Event b {};
            b.type = SDL_MOUSEBUTTONDOWN;
            b.button.button = SDL_BUTTON_LEFT;
            b.button.clicks = 1;
            b.button.x = 683;
            b.button.y = 384;
            SDL_PushEvent(&b);
            b.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&b);
        }
        SDL_Event q {};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
    });
    int r = GameMain(platform.get());
    done = true;
    feeder.join();
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(reachedGame);
    EXPECT_TRUE(user.Exists("Settings.dat"));
}

} // namespace
