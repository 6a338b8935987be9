/*
 * Drives the game's menu with simulated clicks and keys and checks what opens, closes, is drawn
 * and is saved. A test that needs a player adds one to g_profiles before StartGame, because the
 * profiles present at the start decide whether the name dialog or the menu comes up. MenuReady
 * then waits until the menu takes clicks, and buttons are pressed by their element number in a
 * layout. Results are read through the globals g_game and g_mainMenu, which have to be read again
 * after a click that may have closed a dialog or replaced the menu.
 */
#include <gtest/gtest.h>

#include <string>

#include "dialogs/help.h"
#include "dialogs/names.h"
#include "dialogs/options.h"
#include "gui/pictures_set.h"
#include "platform/keys.h"
#include "services/persistence/profiles.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "shell/app.h"
#include "shell/game.h"
#include "shell/main_menu.h"
#include "support/content_world.h"

namespace {

// The game window and its game widget on the real frame over the content.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves world null and the test body unrun, but TearDown still runs;
        // resetting a null pointer does nothing.
        if (!ContentTreeBaked())
            GTEST_SKIP() << "the build baked no content";
        MainMenu_NewRun();
        world = std::make_unique<ContentWorld>(20, false);
    }
    void TearDown() override { world.reset(); }

    // A failed ASSERT returns from this helper alone, not from the test that called it. The two
    // frames let the started game run before the test looks at it.
    void StartGame()
    {
        ASSERT_TRUE(world->h.app->gameGUI.Start());
        ASSERT_NE(g_game, nullptr);
        world->h.RunFrames(2);
    }
    // Index 0 is the added profile only while the list is empty, so this is for tests with a
    // single player. The intro test adds its profile without the ClearInitStatus call, and there
    // Play opens the intro.
    void WithPlayer(const char* name)
    {
        g_profiles->AddProfile(name, 0);
        g_profiles->SetActiveProfile(0);
        g_profiles->ClearInitStatus();
    }
    // The menu's layout shown and still, so its buttons take clicks.
    bool MenuReady()
    {
        // The global is read afresh in each frame, so the wait also works across a moment without
        // a menu or with a new one. It gives up after 300 frames and returns false.
        return world->h.RunUntil([] {
            CPicturesSet* l = g_mainMenu ? g_mainMenu->layout.get() : nullptr;
            return l && l->Alpha() == 1.0 && !l->IsShifting();
        }, 300);
    }
    void Type(const std::string& text)
    {
        for (char c : text) {
            // Both cases of a letter share one key code, and the character itself travels beside
            // it: 'A' and 'a' both press VK_A, 'd' presses VK_A + 3. Any other character is used
            // as its own key code.
            int vk = c >= 'a' && c <= 'z' ? VK_A + (c - 'a') : c >= 'A' && c <= 'Z' ? VK_A + (c - 'A') : c;
            world->h.At(1, [this, vk, c] {
                world->h.Windows().KeyDown(vk, false, c);
                world->h.Windows().KeyUp(vk);
            });
            // One frame for each character, so that the presses arrive one by one and in order.
            world->h.RunFrames(1);
        }
    }
    bool Drawn(const char* picture)
    {
        // The cache gives the texture whose handle is looked for among the drawn quads; the
        // release balances this request, so the check holds no reference afterwards.
        CTexture* t = world->h.cache->GetTexture(picture, false);
        bool drawn = t && !world->h.QuadsWithTexture(t->texture).empty();
        world->h.cache->ReleaseTexture(t);
        return drawn;
    }

    std::unique_ptr<ContentWorld> world;
};

TEST_F(GameTest, ANewPlayerNamesThemselfAndSeesTheMenu)
{
    // No profile has been added, which is why the name dialog stands here in place of the menu.
    StartGame();
    ASSERT_NE(g_game->enterName, nullptr);
    EXPECT_EQ(g_game->mainMenu, nullptr);
    ASSERT_TRUE(world->RunUntilShown(g_game->enterName->layout.get()));
    EXPECT_TRUE(Drawn("graph\\dialogs\\name_field.png"));
    EXPECT_TRUE(Drawn("graph\\city\\city_sky.jpg")) << "the city behind";
    Type("Ada");
    world->h.At(1, [this] { world->h.Windows().KeyPress(VK_RETURN); });
    world->h.RunFrames(1);
    ASSERT_TRUE(world->h.RunUntil([] { return g_game->mainMenu != nullptr; }, 200));
    EXPECT_EQ(g_game->enterName, nullptr);
    // The file is read while the game is still running, so the new name must be written by the
    // time the menu exists, not at exit.
    std::string saved = world->h.env.userDir.Read("Quillmoor6/Profiles.dat");
    EXPECT_NE(saved.find("name=\"Ada\""), std::string::npos) << saved;
    ASSERT_TRUE(MenuReady());
    EXPECT_TRUE(Drawn("graph\\menu\\board.png"));
    EXPECT_NE(world->h.FindText("Ada"), nullptr) << "the player's name on the menu";
    EXPECT_NE(world->h.FindText("Play"), nullptr);
}

TEST_F(GameTest, ThePlayButtonOfANewProfileStartsTheIntro)
{
    // Added by hand and not through WithPlayer, so that the profile keeps the status of a new
    // player.
    g_profiles->AddProfile("Bo", 0);
    g_profiles->SetActiveProfile(0);
    StartGame();
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 1, 60));
    ASSERT_NE(g_mainMenu->personage, nullptr);
    EXPECT_EQ(g_mainMenu->personage->name, "Intro");
    ASSERT_TRUE(world->h.RunUntil([] { return g_mainMenu->personage->layout->Alpha() == 1.0; }, 200));
    EXPECT_TRUE(Drawn("graph\\personage\\owl.png"));
    EXPECT_NE(world->h.FindText("Hootsworth"), nullptr);
}

TEST_F(GameTest, IdleForFifteenSecondsSlidesTheMenuOutAndAMoveBringsItBack)
{
    WithPlayer("Cy");
    StartGame();
    ASSERT_TRUE(MenuReady());
    CMainMenu* menu = g_mainMenu;
    // The limit of 800 frames has to cover more than 14.9 s of idle time. Stopping just short of
    // 15 s shows that the menu is not hidden early; the 60 frames after it cross the limit.
    ASSERT_TRUE(world->h.RunUntil([menu] { return menu->idleTime > 14.9; }, 50 * 16));
    EXPECT_FALSE(menu->hidden);
    world->h.RunFrames(60);
    EXPECT_TRUE(menu->hidden);
    // After those frames the slide may be under way or already finished, and either is accepted.
    EXPECT_TRUE(menu->layout->IsShifting() || menu->layout->ShiftTime() == 0);
    world->h.At(1, [this] { world->h.Windows().MouseMove(600, 300); });
    world->h.RunFrames(1);
    EXPECT_FALSE(menu->hidden);
    EXPECT_LT(menu->idleTime, 0.1);
    ASSERT_TRUE(MenuReady());
}

TEST_F(GameTest, AmbientSoundsNeverRepeatAndNeverBeginWithTheFirst)
{
    WithPlayer("Di");
    StartGame();
    CMainMenu* menu = g_mainMenu;
    // A fixed seed makes the 40 draws the same in every run, so the checks on them cannot fail by
    // chance.
    world->h.engine->Random_Seed(4242);
    std::vector<int> played;
    for (int i = 0; i < 40; ++i) {
        // Update is called directly with a step of 15.5 s, long enough for one call to bring a new
        // ambient sound without running hundreds of frames.
        menu->Update(15.5);
        played.push_back(menu->lastAmbient);
    }
    EXPECT_NE(played[0], 0);
    for (size_t i = 1; i < played.size(); ++i)
        EXPECT_NE(played[i], played[i - 1]) << i;
    for (int k = 0; k < 3; ++k)
        EXPECT_NE(std::count(played.begin(), played.end(), k), 0) << "every ambient sound comes up";
    // The same seed draws the same sounds.
    world->h.engine->Random_Seed(4242);
    // A draw depends on the sound before it as well as on the seed, so both have to be put back
    // for the second run to match the first.
    menu->lastAmbient = 0;
    std::vector<int> again;
    for (int i = 0; i < 40; ++i) {
        menu->Update(15.5);
        again.push_back(menu->lastAmbient);
    }
    EXPECT_EQ(again, played);
}

TEST_F(GameTest, TheExitQuestionQuitsOnlyThroughItsFirstButton)
{
    WithPlayer("Ed");
    StartGame();
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 3, 40));
    ASSERT_NE(g_mainMenu->exitConfirm, nullptr);
    ASSERT_TRUE(world->Click(g_mainMenu->exitConfirm.get(), 2, 40));
    EXPECT_EQ(g_mainMenu->exitConfirm, nullptr) << "stays";
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 3, 40));
    ASSERT_NE(g_mainMenu->exitConfirm, nullptr);
    // Counts from just before the click: a loop that went on would run all 40 frames given to it,
    // while quitting stops it sooner.
    int before = world->h.FramesRun();
    ASSERT_TRUE(world->Click(g_mainMenu->exitConfirm.get(), 1, 40));
    EXPECT_LT(world->h.FramesRun() - before, 40) << "the frame loop ended";
}

TEST_F(GameTest, OptionsAndHelpOpenFromTheMenuAndGiveItBack)
{
    WithPlayer("Flo");
    StartGame();
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 2, 40));
    ASSERT_NE(g_mainMenu->options, nullptr);
    EXPECT_TRUE(g_mainMenu->IsScreenActive());
    ASSERT_TRUE(world->Click(g_mainMenu->options->layout.get(), 6, 60));
    EXPECT_EQ(g_mainMenu->options, nullptr);
    ASSERT_TRUE(MenuReady());
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 4, 40));
    ASSERT_NE(g_mainMenu->help, nullptr);
    EXPECT_EQ(g_mainMenu->help->page, HELP_LINKS_PAGE);
    // The help's page has a layout of its own, which must be fully shown before its button 3 is
    // clicked to close the help.
    ASSERT_TRUE(world->RunUntilShown(g_mainMenu->help->pageLayout.get()));
    ASSERT_TRUE(world->Click(g_mainMenu->help->pageLayout.get(), 3, 60));
    EXPECT_EQ(g_mainMenu->help, nullptr);
    EXPECT_TRUE(MenuReady());
}

// The player list's report reaches the game widget, which deletes the menu
// from inside that report and makes everything anew for the new player.
TEST_F(GameTest, ChoosingAnotherPlayerRebuildsTheMenu)
{
    g_profiles->AddProfile("Gus", 0);
    g_profiles->AddProfile("Hal", 0);
    g_profiles->SetActiveProfile(0);
    StartGame();
    ASSERT_TRUE(MenuReady());
    // Kept for comparing addresses only; once the player has changed, this menu is deleted and
    // must not be used.
    CMainMenu* before = g_mainMenu;
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 5, 40));
    ASSERT_NE(g_mainMenu->changeName, nullptr);
    // Valid until the OK click, which takes the list away together with the menu that owns it.
    CChangeName* list = g_mainMenu->changeName.get();
    ASSERT_TRUE(world->RunUntilShown(list->layout.get()));
    // Picking a row does not rebuild anything yet: the list is still there two frames later for
    // its OK button.
    ASSERT_TRUE(world->Click(list->layout.get(), 21, 2)); // Hal
    ASSERT_TRUE(world->Click(list->layout.get(), 1, 60)); // OK
    ASSERT_NE(g_mainMenu, nullptr);
    EXPECT_NE(g_mainMenu, before) << "a new menu";
    EXPECT_STREQ(g_profiles->GetActiveName(), "Hal");
    ASSERT_TRUE(MenuReady());
    EXPECT_NE(world->h.FindText("Hal"), nullptr);
}

TEST_F(GameTest, TheSamePlayerAgainKeepsTheMenu)
{
    WithPlayer("Ivy");
    StartGame();
    ASSERT_TRUE(MenuReady());
    CMainMenu* before = g_mainMenu;
    ASSERT_TRUE(world->Click(g_mainMenu->layout.get(), 5, 40));
    ASSERT_TRUE(world->RunUntilShown(g_mainMenu->changeName->layout.get()));
    ASSERT_TRUE(world->Click(g_mainMenu->changeName->layout.get(), 2, 60)); // cancel
    // Leaving the list by cancel reports no new player, so the very same menu object must still be
    // there, with only the list gone.
    EXPECT_EQ(g_mainMenu, before);
    EXPECT_EQ(g_mainMenu->changeName, nullptr);
}

} // namespace
