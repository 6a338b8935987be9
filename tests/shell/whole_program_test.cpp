#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/keys.h"
#include "platform/platform.h"
#include "dialogs/names.h"
#include "gui/pictures_set.h"
#include "shell/app.h"
#include "shell/game.h"
#include "shell/main_menu.h"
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

// A new player's whole first run on the headless platform: the logos, the
// loading screen, the name asked for and typed, the menu, and the way out
// through the exit question; the tear-down saves the new profile.
TEST(WholeProgram, ANewPlayerNamesThemselfAndLeavesThroughTheExitQuestion)
{
    if (!ContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv runEnv(options);
    // A desktop of the game's own size: full screen at scale 1, so the
    // clicks below land on the virtual positions of the buttons.
    runEnv.Windows().screenW = 1366;
    runEnv.Windows().screenH = 768;
    runEnv.Windows().desktop = DisplayMode { 1366, 768, 60, GFXFMT_X8R8G8B8 };
    runEnv.Windows().modes = { runEnv.Windows().desktop };
    int round = 0, step = 0, wait = 0;
    bool menuSeen = false, askedToLeave = false;
    auto centre = [](const CPicturesSet* set, int id, int* x, int* y) {
        const CPictureElement* e = set ? set->FindElement(id) : nullptr;
        if (!e)
            return false;
        *x = (e->hitLeft + e->hitRight) / 2;
        *y = (e->hitTop + e->hitBottom) / 2;
        return true;
    };
    runEnv.Windows().idleHook = [&] {
        runEnv.Clock().Advance(16);
        ++round;
        if (round > 3000 || !g_app) {
            runEnv.Windows().PostQuit(0);
            return;
        }
        if (g_app->state == APP_STATE_LOADING && round % 60 == 0)
            runEnv.Windows().Click(683, 384);
        if (g_app->state != APP_STATE_GAME || !g_game)
            return;
        if (wait > 0) {
            --wait;
            return;
        }
        int x, y;
        switch (step) {
        case 0: // the name dialog is up: type over the offered name
            if (g_game->enterName && g_game->enterName->layout->Alpha() == 1.0) {
                for (char c : std::string("Nell")) {
                    int vk = c >= 'a' ? VK_A + (c - 'a') : VK_A + (c - 'A');
                    runEnv.Windows().KeyDown(vk, false, c);
                    runEnv.Windows().KeyUp(vk);
                }
                runEnv.Windows().KeyPress(VK_RETURN);
                step = 1;
            }
            break;
        case 1: // the menu, shown and still
            if (g_mainMenu && g_mainMenu->layout->Alpha() == 1.0 && !g_mainMenu->layout->IsShifting()) {
                menuSeen = true;
                if (centre(g_mainMenu->layout.get(), 3, &x, &y))
                    runEnv.Windows().Click(x, y);
                step = 2;
                wait = 10;
            }
            break;
        case 2: // the exit question
            if (g_mainMenu->exitConfirm && g_mainMenu->exitConfirm->Alpha() == 1.0
                && centre(g_mainMenu->exitConfirm.get(), 1, &x, &y)) {
                runEnv.Windows().Click(x, y);
                askedToLeave = true;
                step = 3;
            }
            break;
        default:
            break;
        }
    };
    EXPECT_EQ(GameMain(runEnv.platform.get()), 0);
    EXPECT_TRUE(menuSeen);
    EXPECT_TRUE(askedToLeave);
    EXPECT_LT(round, 3000) << "the exit question ended the run";
    std::string saved = runEnv.userDir.Read("Quillmoor6/Profiles.dat");
    EXPECT_NE(saved.find("name=\"Nell\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("active=\"0\""), std::string::npos) << saved;
    EXPECT_EQ(g_game, nullptr);
    EXPECT_EQ(g_mainMenu, nullptr);
    EXPECT_TRUE(g_picturesSets.empty()) << "every layout went with the tear-down";
    EXPECT_TRUE(runEnv.Dialogs().boxes.empty());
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
