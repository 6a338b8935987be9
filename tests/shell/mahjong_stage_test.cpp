// A mahjong stage of the demo campaign played as a player plays it: the
// whole program on the headless platform over the baked content, a player
// whose campaign stands at the first mahjong stage, the menu's play button,
// the table cleared by clicks (the deal's own plan, the slot included), the
// complete dialog, and back in the menu with the result saved.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "gui/pictures_set.h"
#include "minigames/mahjong/mhj.h"
#include "services/persistence/profiles.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/main_menu.h"
#include "support/stage_players.h"
#include "support/test_support.h"

namespace {

bool GameBaked()
{
    return std::ifstream(BinaryDir() + "game/data.bin").good();
}

// The first mahjong stage of the demo campaign (1-based), from the source tree.
int FirstMahjongStage()
{
    std::ifstream in(SourceDir() + "/content/level/levels.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int stage = 0;
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos; ++at) {
        for (const char* kind : {"Level ", "Solitaire ", "Mahjong ", "Hog ", "Ftd "}) {
            if (text.compare(at + 1, std::strlen(kind), kind) == 0) {
                ++stage;
                if (std::string(kind) == "Mahjong ")
                    return stage;
            }
        }
    }
    return 0;
}

TEST(MahjongStage, ReachedFromTheMenuWonAndSaved)
{
    if (!GameBaked())
        GTEST_SKIP() << "the content tree was not baked";
    const int stage = FirstMahjongStage();
    ASSERT_GT(stage, 0) << "the demo campaign has no mahjong stage";

    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv env(options);
    env.userDir.Write("Quillmoor6/Settings.dat",
        "[Audio]\nSoundVol=99\nMusicVol=62\n[Graphics]\nVideoModeW=1366\nVideoModeH=768\nFullscreen=0\n"
        "Widescreen=1\nCustomCursor=1\n");
    env.userDir.Write("Quillmoor6/Profiles.dat",
        "<?xml version=\"1.0\" ?>\n<meta active=\"0\" />\n<profile name=\"Tester\" level=\"" + std::to_string(stage) +
            "\" InitStatus=\"0\" EnabledHints=\"0\" />\n");

    // The player's part, one step a frame: each step returns true when done.
    // A step may add steps (a deque keeps the running one in place).
    std::deque<std::function<bool()>> steps;
    size_t next = 0;
    int wait = 0, round = 0;
    bool reached = false, played = false, back = false;
    int stageAfter = 0, mahjongsAfter = -1;
    auto click = [&](int x, int y, int frames) {
        env.Windows().Click(x, y);
        wait = frames;
    };
    // Loading ends with a click; then the menu's play button.
    steps.push_back([&] {
        if (!g_app || g_app->state != APP_STATE_GAME) {
            if (round % 60 == 0)
                click(683, 384, 0);
            return false;
        }
        return true;
    });
    steps.push_back([&] {
        CPicturesSet* layout = g_mainMenu ? g_mainMenu->layout.get() : nullptr;
        int x = 0, y = 0;
        if (!layout || layout->Alpha() != 1.0 || layout->IsShifting() || !SetCentre(layout, 1, &x, &y))
            return false;
        click(x, y, 3);
        return true;
    });
    // The table, once it has dropped in: the plan's clicks.
    steps.push_back([&] {
        if (!g_mhjGame || g_mhjGame->dropping)
            return false;
        reached = true;
        for (const CMhjDealStep& s : g_mhjGame->DealPlan()) {
            auto tile = [&click](const CMhjTile* t, int frames) {
                return [&click, t, frames] {
                    click(int(t->screenX + 59), int(t->screenY + 45), frames);
                    return true;
                };
            };
            if (s.toSlot) {
                steps.push_back(tile(s.first, 1));
                steps.push_back([&] {
                    int x = 0, y = 0;
                    if (!SetCentre(g_mhjGame->layout, MHJ_ID_SLOT, &x, &y))
                        return false;
                    click(x, y, 3);
                    return true;
                });
            } else if (s.second) {
                steps.push_back(tile(s.first, 1));
                steps.push_back(tile(s.second, 10));
            }
        }
        steps.push_back([&] {
            CPicturesSet* done = g_mhjGame ? g_mhjGame->completeDialog : nullptr;
            int x = 0, y = 0;
            if (!done || done->Alpha() != 1.0 || !SetCentre(done, 1, &x, &y))
                return false;
            played = g_mhjGame->won;
            click(x, y, 3);
            return true;
        });
        // Back in the menu: the screen is gone and the stage moved on.
        steps.push_back([&] {
            if (g_mhjGame)
                return false;
            back = true;
            stageAfter = g_profiles->GetCurrentStage();
            if (const CProfile* p = g_profiles->GetProfile(g_profiles->GetActiveIndex()))
                mahjongsAfter = p->mahjongCompleted;
            wait = 30;
            return true;
        });
        steps.push_back([&] {
            env.Windows().Close();
            return true;
        });
        return true;
    });

    env.Windows().idleHook = [&] {
        env.Clock().Advance(16);
        if (++round > 40000) {
            env.Windows().PostQuit(0);
            return;
        }
        if (wait > 0) {
            --wait;
            return;
        }
        if (next < steps.size() && steps[next]())
            ++next;
    };
    EXPECT_EQ(GameMain(env.platform.get()), 0);
    EXPECT_TRUE(reached) << "the mahjong stage never started";
    EXPECT_TRUE(played) << "the table was not cleared";
    EXPECT_TRUE(back) << "the menu never came back";
    EXPECT_EQ(stageAfter, stage + 1);
    EXPECT_EQ(mahjongsAfter, 1);
    // Saved: the next start finds the player at the next stage.
    const std::string saved = env.userDir.Read("Quillmoor6/Profiles.dat");
    EXPECT_NE(saved.find("level=\"" + std::to_string(stage + 1) + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("MahjongCompleted=\"1\""), std::string::npos) << saved;
    EXPECT_TRUE(env.Dialogs().boxes.empty());
}

} // namespace
