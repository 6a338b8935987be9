// The first match-3 level of the demo campaign played as a player plays
// it: the whole program on the headless platform over the baked content, a
// new player past the intro, the menu's play button, the level played out
// by clicks on its cells, the level-complete dialog and its tally, and back
// in the menu with the stage advanced, the coins and the level's result
// saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <string>

#include "city/house.h"
#include "gui/pictures_set.h"
#include "match3/m3.h"
#include "services/persistence/profiles.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/main_menu.h"
#include "support/m3_player.h"
#include "support/stage_players.h"
#include "support/test_support.h"

namespace {

bool GameBaked()
{
    return std::ifstream(BinaryDir() + "game/data.bin").good();
}

TEST(M3Stage, TheFirstLevelIsPlayedFromTheMenuWonAndSaved)
{
    if (!GameBaked())
        GTEST_SKIP() << "the content tree was not baked";
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv env(options);
    env.userDir.Write("Quillmoor6/Settings.dat",
        "[Audio]\nSoundVol=99\nMusicVol=62\n[Graphics]\nVideoModeW=1366\nVideoModeH=768\nFullscreen=0\n"
        "Widescreen=1\nCustomCursor=1\n");
    env.userDir.Write("Quillmoor6/Profiles.dat",
        "<?xml version=\"1.0\" ?>\n<meta active=\"0\" />\n<profile name=\"Tester\" level=\"1\" InitStatus=\"0\" "
        "EnabledHints=\"0\" />\n");

    std::deque<std::function<bool()>> steps;
    size_t next = 0;
    int wait = 0, round = 0, moves = 0;
    bool reached = false, won = false, back = false, townBuilding = false;
    std::string nextElementText;
    int stageAfter = 0, coinsTally = -1;
    // The pointer goes there first, as a hand moves the mouse: a release
    // is taken where the pointer is.
    auto click = [&](int x, int y, int frames) {
        env.Windows().MouseMove(x, y);
        env.Windows().Click(x, y);
        wait = frames;
    };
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
    // The level: one swap (two clicks) whenever the board is calm, until it is won.
    int secondX = -1, secondY = -1;
    steps.push_back([&] {
        CM3* b = g_m3Board;
        if (!b)
            return false;
        reached = true;
        if (b->completeDialog)
            return true;
        if (secondX >= 0) {
            click(secondX, secondY, 4);
            secondX = secondY = -1;
            return false;
        }
        M3Move m;
        if (!M3_BoardIsCalm(*b) || !M3_PlanMove(*b, &m))
            return false;
        double ax, ay, bx, by;
        b->GetCellPosition(m.x1, m.y1, &ax, &ay);
        b->GetCellPosition(m.x2, m.y2, &bx, &by);
        int half = b->CellW / 2;
        click(int(ax) + half, int(ay) + half, 2);
        secondX = int(bx) + half;
        secondY = int(by) + half;
        return false;
    });
    steps.push_back([&] {
        CM3* b = g_m3Board;
        CPicturesSet* done = b ? b->completeDialog.get() : nullptr;
        int x = 0, y = 0;
        if (!done || done->Alpha() != 1.0 || b->tallyCounter < b->coinsPlaced || !SetCentre(done, 1, &x, &y))
            return false;
        won = b->won;
        moves = b->movesMade;
        if (const CPictureElement* e = done->FindElement(35); e && e->text)
            nextElementText = e->text;
        coinsTally = b->tallyCounter;
        click(x, y, 3);
        return true;
    });
    steps.push_back([&] {
        if (g_m3Board)
            return false;
        back = true;
        stageAfter = g_profiles->GetCurrentStage();
        townBuilding = g_house && g_house->IsBuilding();
        wait = 30;
        return true;
    });
    steps.push_back([&] {
        env.Windows().Close();
        return true;
    });

    env.Windows().idleHook = [&] {
        env.Clock().Advance(16);
        if (++round > 60000) {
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
    EXPECT_TRUE(reached) << "the level never started";
    EXPECT_TRUE(won) << "the level was not won (" << moves << " moves)";
    EXPECT_TRUE(back) << "the menu never came back";
    EXPECT_EQ(coinsTally, 0) << "the first level places no coins";
    EXPECT_EQ(stageAfter, 2);
    // The first level builds the town's first element: the dialog counted
    // nothing more to save for it, and the menu started its build-up.
    EXPECT_TRUE(townBuilding) << "the town's first element was not started";
    EXPECT_NE(nextElementText.find_first_of("0123456789"), std::string::npos)
        << "the coins still to save for the town's next element: " << nextElementText;
    const std::string saved = env.userDir.Read("Quillmoor6/Profiles.dat");
    EXPECT_NE(saved.find("level=\"2\""), std::string::npos) << saved;
    // The level's result: the moves it took.
    EXPECT_GT(moves, 0);
    EXPECT_NE(saved.find("<level num=\"1\" moves=\"" + std::to_string(moves) + "\""), std::string::npos) << saved;
    EXPECT_TRUE(env.Dialogs().boxes.empty());
}

} // namespace
