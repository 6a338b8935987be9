// The solitaire stage of the demo campaign, reached as a player reaches it:
// the whole program on the headless platform over the baked content, the
// logos, the loading screen, the menu's Play button, the solitaire played
// (or skipped) with clicks on the real frame, back in the menu, the result
// in "Profiles.dat".
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gui/pictures_set.h"
#include "minigames/solitaire/solitaire.h"
#include "platform/headless/headless.h"
#include "shell/app.h"
#include "shell/entry.h"
#include "shell/main_menu.h"
#include "support/test_support.h"

namespace {

// The centre of the first element with the id, in window coordinates.
bool Centre(const CPicturesSet* set, int id, int* x, int* y)
{
    const CPictureElement* e = set ? set->FindElement(id) : nullptr;
    if (!e)
        return false;
    *x = (e->hitLeft + e->hitRight) / 2;
    *y = (e->hitTop + e->hitBottom) / 2;
    return true;
}

bool Still(const CPicturesSet* set)
{
    return set && set->Alpha() == 1.0 && !set->IsShifting();
}

bool Flying(const CSolitaire& g)
{
    for (const CSolitairePlayCard& c : g.cards)
        if (c.state == CARD_TO_OPEN || c.state == CARD_TO_SLOT || c.state == CARD_UNDOING)
            return true;
    return false;
}

// Where a player would click next: the first free card that fits, else
// the top of the stock.
void NextMove(const CSolitaire& g, int* x, int* y)
{
    const int openRank = g.cards[size_t(g.openIndex)].value.rank;
    for (const CSolitairePlayCard& c : g.cards)
        if ((c.state == CARD_ON_TABLE || c.state == CARD_IN_SLOT) && g.IsFree(c)
            && CSolitaire::CardFits(c.value.rank, openRank)) {
            *x = int(c.x + 50);
            *y = int(c.y + 75);
            return;
        }
    double stockX = g.pileX + 3.0 * double(g.stock.empty() ? 0 : g.stock.size() - 1);
    for (const CSolitairePlayCard& c : g.cards)
        if (c.state == CARD_DRAWN)
            stockX = c.x;
    *x = int(stockX + 50);
    *y = 600;
}

enum class Plan { Win, Skip };

struct StageRun {
    bool reachedTable = false;
    bool reportedBack = false;
    int clicks = 0;
    std::string profiles;
};

// A player at the campaign's first solitaire stage (stage 6) starts the
// game, presses Play and plays the solitaire as planned; the window closes
// a second after the menu is back.
StageRun PlayTheSolitaireStage(Plan plan)
{
    StageRun run;
    HeadlessOptions options;
    options.programFolder = BinaryDir() + "game/";
    HeadlessEnv env(options);
    // A window of the virtual screen's size, so clicks land where the
    // layouts place their elements.
    env.userDir.Write("Quillmoor6/Settings.dat", "[Graphics]\nFullscreen=0\n");
    env.userDir.Write("Quillmoor6/Profiles.dat",
        "<meta active=\"0\" />\n<profile name=\"Tester\" level=\"6\" InitStatus=\"0\" EnabledHints=\"0\" />\n");
    int round = 0, phase = 0, wait = 0;
    env.Windows().idleHook = [&] {
        env.Clock().Advance(16);
        ++round;
        if (round > 40000 || !g_app) {
            env.Windows().PostQuit(0);
            return;
        }
        if (wait > 0) {
            --wait;
            return;
        }
        int x = 0, y = 0;
        switch (phase) {
        case 0: // the logos and the loading screen, a click to go on
            if (g_app->state == APP_STATE_GAME)
                phase = 1;
            else if (g_app->state == APP_STATE_LOADING && round % 60 == 0)
                env.Windows().Click(683, 384);
            break;
        case 1: // the menu: Play
            if (g_mainMenu && Still(g_mainMenu->layout.get()) && Centre(g_mainMenu->layout.get(), 1, &x, &y)) {
                env.Windows().Click(x, y);
                phase = 2;
            }
            break;
        case 2: // the solitaire's table in and still
            if (g_solitaireGame && Still(g_solitaireGame->Layout())) {
                run.reachedTable = true;
                phase = 3;
            }
            break;
        case 3: { // play
            if (!g_solitaireGame) {
                run.reportedBack = true;
                phase = 4;
                wait = 60;
                break;
            }
            const CSolitaire& g = *g_solitaireGame;
            const CPicturesSet* dialog = g.CompleteDialog() ? g.CompleteDialog() : g.SkipDialog();
            if (dialog) {
                if (Still(dialog) && Centre(dialog, 1, &x, &y)) {
                    env.Windows().Click(x, y);
                    wait = 30;
                }
            } else if (g.ended || g.closing || Flying(g) || g.clickCooldown > 0 || !Still(g.Layout())) {
                // wait
            } else if (plan == Plan::Skip) {
                if (Centre(g.Layout(), 3, &x, &y))
                    env.Windows().Click(x, y);
                wait = 10;
            } else {
                NextMove(g, &x, &y);
                env.Windows().Click(x, y);
                ++run.clicks;
                wait = 4;
            }
            break;
        }
        default: // back in the menu
            env.Windows().Close();
            break;
        }
    };
    EXPECT_EQ(GameMain(env.platform.get()), 0);
    run.profiles = env.userDir.Read("Quillmoor6/Profiles.dat");
    EXPECT_TRUE(env.Dialogs().boxes.empty());
    return run;
}

TEST(SolitaireStage, IsReachedFromTheMenuWonAndTheResultSaved)
{
    if (!GameContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    StageRun run = PlayTheSolitaireStage(Plan::Win);
    EXPECT_TRUE(run.reachedTable);
    EXPECT_TRUE(run.reportedBack);
    EXPECT_GT(run.clicks, 10);
    EXPECT_NE(run.profiles.find("level=\"7\""), std::string::npos) << run.profiles;
    EXPECT_NE(run.profiles.find("SolitaireCompleted=\"1\""), std::string::npos) << run.profiles;
}

TEST(SolitaireStage, IsReachedFromTheMenuSkippedAndTheSkipCounted)
{
    if (!GameContentBaked())
        GTEST_SKIP() << "the content tree was not baked";
    StageRun run = PlayTheSolitaireStage(Plan::Skip);
    EXPECT_TRUE(run.reachedTable);
    EXPECT_TRUE(run.reportedBack);
    EXPECT_NE(run.profiles.find("level=\"7\""), std::string::npos) << run.profiles;
    EXPECT_NE(run.profiles.find("SkipSolitairesCount=\"1\""), std::string::npos) << run.profiles;
    EXPECT_EQ(run.profiles.find("SolitaireCompleted=\"1\""), std::string::npos) << run.profiles;
}

} // namespace
