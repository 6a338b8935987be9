// The city in the whole program: behind the menu as the player's profile
// has built it, and a build-up the director starts ending with its
// dialogue run by the menu.
#include <gtest/gtest.h>

#include "city/house.h"
#include "city/sky.h"
#include "dialogs/personage.h"
#include "gui/pictures_set.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/main_menu.h"
#include "shell/screens.h"
#include "support/test_support.h"

namespace {

// A player at stage 5 of the demo campaign: match-3 levels 1 to 3 (stages
// 1, 2 and 4) are won, so the first three city elements stand.
const char kProfiles[] = "<?xml version=\"1.0\" ?>\n<meta active=\"0\" />\n"
                         "<profile name=\"Builder\" level=\"5\" InitStatus=\"0\" />\n";

TEST(CityProgram, TheCityStandsBehindTheMenuAndHandsItsDialogueToIt)
{
    if (!GameContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv env(options);
    env.userDir.Write("Quillmoor6/Profiles.dat", kProfiles);

    enum Phase { STARTING, BUILDING, TALKING, DONE } phase = STARTING;
    int round = 0, phaseRound = 0;
    bool sawCity = false, sawDialogue = false;
    env.Windows().idleHook = [&] {
        env.Clock().Advance(16);
        ++round;
        if (round > 9000 || !g_app) {
            env.Windows().PostQuit(0);
            return;
        }
        if (g_app->state != APP_STATE_GAME) {
            if (g_app->state == APP_STATE_LOADING && round % 60 == 0)
                env.Windows().Click(683, 384);
            return;
        }
        if (!g_house || !g_mainMenu)
            return;
        CPicturesSet* city = g_house->Layout();
        switch (phase) {
        case STARTING:
            // The city as built, under its sky.
            sawCity = true;
            EXPECT_EQ(g_house->builtCount, 3);
            EXPECT_NE(g_house->Sky(), nullptr);
            if (g_house->Sky()) {
                EXPECT_GE(g_house->Sky()->StarCount(), 3000);
            }
            EXPECT_EQ(city->GetAlpha(350), 1.0) << "the bakery stands";
            EXPECT_EQ(city->GetAlpha(300), 0.0);
            EXPECT_EQ(city->GetAlpha(400), 1.0) << "the market is still a plan";
            EXPECT_EQ(city->GetAlpha(450), 0.0);
            // As the director does after a won level that completes the smithy.
            ASSERT_NE(g_mainMenu->city, nullptr);
            g_mainMenu->city->StartBuilding(10);
            phase = BUILDING;
            phaseRound = round;
            break;
        case BUILDING:
            EXPECT_TRUE(g_mainMenu->IsScreenActive());
            if (!g_house->IsBuilding()) {
                EXPECT_EQ(g_house->builtCount, 10);
                ASSERT_NE(g_mainMenu->personage, nullptr) << "the smith's words go to the menu";
                EXPECT_EQ(g_mainMenu->personage->name, "Forge");
                EXPECT_EQ(g_mainMenu->personage->owner, g_mainMenu);
                EXPECT_EQ(g_personage, g_mainMenu->personage.get());
                sawDialogue = true;
                phase = TALKING;
                phaseRound = round;
            } else if (round - phaseRound > 60 * 30) {
                ADD_FAILURE() << "the build-up did not end in 30 s";
                env.Windows().Close();
                phase = DONE;
            }
            break;
        case TALKING:
            // Click through the lines; the menu deletes the dialogue at its end.
            if (!g_mainMenu->personage) {
                EXPECT_EQ(g_personage, nullptr);
                env.Windows().Close();
                phase = DONE;
            } else if (round % 45 == 0) {
                env.Windows().Click(683, 384);
            } else if (round - phaseRound > 60 * 40) {
                ADD_FAILURE() << "the dialogue did not end";
                env.Windows().Close();
                phase = DONE;
            }
            break;
        case DONE:
            break;
        }
    };
    EXPECT_EQ(GameMain(env.platform.get()), 0);
    EXPECT_TRUE(sawCity) << "the game never showed the city";
    EXPECT_TRUE(sawDialogue);
    EXPECT_EQ(phase, DONE);
    EXPECT_EQ(g_house, nullptr) << "the city outlived the game";
    EXPECT_TRUE(env.Dialogs().boxes.empty());
}

} // namespace
