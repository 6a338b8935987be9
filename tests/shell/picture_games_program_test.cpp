// The picture games in the whole program on the headless platform over the
// baked content: a player whose campaign stands at a hidden-object or a
// find-the-difference stage presses Play in the main menu, plays the game
// to its end with clicks on what the pictures show, and continues; the
// profile saved at the end has moved on by one stage and counts the game.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "dialogs/hint.h"
#include "engine/engine.h"
#include "gui/pictures_set.h"
#include "minigames/hog_ftd/ftd.h"
#include "minigames/hog_ftd/hog.h"
#include "services/persistence/profiles.h"
#include "services/resources/texture.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/main_menu.h"
#include "support/content_world.h"
#include "support/test_support.h"

namespace {

// The stage of the demo campaign where its first game of a kind ("Hog",
// "Ftd") stands, from the source tree's stage list; 0 for none.
int FirstStage(const std::string& kind)
{
    std::ifstream in(SourceDir() + "/content/level/levels.xml");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int stage = 0;
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos; ++at) {
        for (const char* k : { "Level ", "Solitaire ", "Mahjong ", "Hog ", "Ftd " }) {
            if (text.compare(at + 1, std::strlen(k), k) == 0) {
                ++stage;
                if (kind + " " == k)
                    return stage;
            }
        }
    }
    return 0;
}

const int kHogStage = FirstStage("Hog");
const int kFtdStage = FirstStage("Ftd");

// A click on the centre of a set's element.
bool ClickElement(HeadlessEnv& env, const CPicturesSet* set, int id)
{
    int x = 0, y = 0;
    if (!ContentWorld::ElementCentre(set, id, &x, &y))
        return false;
    env.Windows().Click(x, y);
    return true;
}

// A set that is fully shown and still, so that its buttons take clicks.
bool Ready(const CPicturesSet* set)
{
    return set && set->Alpha() == 1.0 && !set->IsShifting();
}

// The texel of the object's hidden picture nearest its centre that is
// opaque, in screen coordinates: where a player would click.
bool OpaquePoint(const CHogObject& o, int* x, int* y)
{
    HTEXTURE t = o.hidden->texture;
    uint32_t* texels = g_engine->Texture_Lock(t, true, 0, 0, 0, 0);
    if (!texels)
        return false;
    int pitch = g_engine->Texture_GetWidth(t, false);
    double best = 1e9;
    for (int py = 0; py < int(o.h); ++py)
        for (int px = 0; px < int(o.w); ++px)
            if ((texels[size_t(py) * size_t(pitch) + size_t(px)] >> 24) >= 128) {
                double d = (px - o.w / 2) * (px - o.w / 2) + (py - o.h / 2) * (py - o.h / 2);
                if (d < best) {
                    best = d;
                    *x = o.xh + px;
                    *y = o.yh + py;
                }
            }
    g_engine->Texture_Unlock(t);
    return best < 1e9;
}

class PictureGamesProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!GameContentBaked())
            GTEST_SKIP() << "the content tree was not baked";
        options.programFolder = BinaryDir() + "game/";
    }

    // Runs the game for a player at the stage; play runs every frame once
    // the game's screen is up and returns true when the game is over.
    void Play(int stage, const std::function<bool(HeadlessEnv&, int round)>& play)
    {
        HeadlessEnv env(options);
        // A window of the virtual screen's size: clicks land where the game draws.
        env.userDir.Write("Quillmoor6/Settings.dat", "[Graphics]\nFullscreen=0\n");
        env.userDir.Write("Quillmoor6/Profiles.dat", "<meta active=\"0\"/><profile name=\"Tester\" level=\""
                                                          + std::to_string(stage) + "\" InitStatus=\"0\"/>");
        int round = 0;
        bool pressedPlay = false;
        env.Windows().idleHook = [&] {
            env.Clock().Advance(16);
            ++round;
            if (round > 6000 || !g_app) {
                env.Windows().PostQuit(0);
                return;
            }
            if (g_app->state != APP_STATE_GAME) {
                if (g_app->state == APP_STATE_LOADING && round % 60 == 0)
                    env.Windows().Click(683, 384);
                return;
            }
            if (!pressedPlay) {
                if (g_mainMenu && Ready(g_mainMenu->layout.get()) && round % 10 == 0)
                    pressedPlay = ClickElement(env, g_mainMenu->layout.get(), 1);
                return;
            }
            if (finished) {
                if (++afterRounds == 30) {
                    stageAfter = g_profiles->GetCurrentStage();
                    env.Windows().Close();
                }
                return;
            }
            finished = play(env, round);
        };
        EXPECT_EQ(GameMain(env.platform.get()), 0);
        EXPECT_TRUE(pressedPlay) << "the menu never took the Play button";
        EXPECT_TRUE(finished) << "the game was not played to its end";
        saved = env.userDir.Read("Quillmoor6/Profiles.dat");
    }

    HeadlessOptions options;
    bool started = false;
    bool finished = false;
    int afterRounds = 0;
    int stageAfter = 0;
    std::string saved;
};

TEST_F(PictureGamesProgram, AHiddenObjectSceneIsWonFromTheMenu)
{
    int next = 0; // objects clicked so far: the tutorial's object first
    bool continued = false;
    Play(kHogStage, [&](HeadlessEnv& env, int round) {
        CHog* game = g_hogGame;
        if (!game)
            return started; // the screen has reported and gone
        started = true;
        if (game->completeDialog) {
            if (!continued && Ready(game->completeDialog.get()))
                continued = ClickElement(env, game->completeDialog.get(), 1);
            return false;
        }
        if (!Ready(game->layout.get()) || round % 12 != 0 || next >= game->itemCount)
            return false;
        int k = next == 0 ? CHog::kTutorialObject : (next <= CHog::kTutorialObject ? next - 1 : next);
        int x = 0, y = 0;
        EXPECT_TRUE(OpaquePoint(game->objects[k], &x, &y));
        env.Windows().Click(x, y);
        ++next;
        return false;
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(continued);
    EXPECT_EQ(stageAfter, kHogStage + 1);
    EXPECT_NE(saved.find("level=\"" + std::to_string(kHogStage + 1) + "\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("HogCompleted=\"1\""), std::string::npos) << saved;
}

TEST_F(PictureGamesProgram, AFindTheDifferencePictureIsWonFromTheMenu)
{
    int next = 0;
    bool continued = false;
    Play(kFtdStage, [&](HeadlessEnv& env, int round) {
        CFtd* game = g_ftdGame;
        if (!game)
            return started;
        started = true;
        if (game->completeDialog) {
            if (!continued && Ready(game->completeDialog.get()))
                continued = ClickElement(env, game->completeDialog.get(), 1);
            return false;
        }
        if (round % 12 != 0)
            return false;
        // The first picture shows how to play: a click after its first
        // second closes it.
        if (game->hint) {
            if (game->hint->layout && game->hint->layout->TotalTime() > 1.2)
                env.Windows().Click(683, 384);
            return false;
        }
        if (!Ready(game->layout.get()) || next >= game->itemCount)
            return false;
        const CFtdDifference& d = game->differences[next];
        // Every other difference on the right half.
        int x = int(d.xh + d.w / 2) + (next % 2 ? CFtd::kHalfWidth : 0);
        env.Windows().Click(x, int(d.yh + d.h / 2));
        ++next;
        return false;
    });
    EXPECT_TRUE(started);
    EXPECT_TRUE(continued);
    EXPECT_EQ(stageAfter, kFtdStage + 1);
    EXPECT_NE(saved.find("HogCompleted=\"1\""), std::string::npos) << saved;
}

} // namespace
