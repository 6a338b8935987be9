// The level's flow on the game's own frames: the end after calm, the
// limits and what they give, the clock, the result dialogs with their
// tally and the profile, the menu's restart, the closing report.
#include <gtest/gtest.h>

#include <string>

#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "match3/items/coin.h"
#include "services/persistence/profiles.h"
#include "support/m3_harness.h"

namespace {

// A board whose swap of (2, 0) and (3, 0) makes a line of kind 0 in row 0;
// the cell (0, 0) carries a tile that kind 0 clears, the only goal.
M3Level OneTileLevel()
{
    M3Level level;
    level.rows = { "1121", "2212", "1211" };
    level.cellAttrs[{ 0, 0 }] = "Tiles=\"5\"";
    level.kindAttrs[0] = "remove_tile1=\"5\"";
    // A level is held open by default with a goal nobody reaches. Left on, it would keep the board
    // from being won when the tile goes.
    level.holdOpen = false;
    return level;
}

// The same board held open by a goal nobody reaches.
M3Level OpenLevel()
{
    M3Level level;
    level.rows = { "1121", "2212", "1211" };
    return level;
}

// A missing dialog or a missing text comes back as "(none)", so a comparison fails with a readable
// message instead of crashing on null.
std::string Text(const CPicturesSet* set, int id)
{
    const char* t = set ? set->GetText(id) : nullptr;
    return t ? t : "(none)";
}

// The constructor writes the dialogs, so they exist before Load begins a level. This Load hides
// the one of M3Harness: it calls it for the level, adds the stage list and begins stage 1. Ready
// may be called only after Load, as it reads the board.
struct FlowHarness : M3Harness {
    FlowHarness() { WriteDialogs(); }
    explicit FlowHarness(const M3Dialogs& d) { WriteDialogs(d); }
    // Plays until the intro is over and the board takes input.
    void Ready()
    {
        // A fatal assertion in a helper leaves the helper, not the test, so a board that does not
        // become ready is reported here while the calling test runs on.
        ASSERT_TRUE(PlayUntil([this] { return !board->intro && board->IsInputFree() && IsCalm(); }, 600));
    }
    double Dt() const { return gui.FrameSeconds(); }
    // The level as file 1 of a campaign of three such stages.
    CM3* Load(const M3Level& level)
    {
        M3Harness::Load(level);
        // The three stages all use level file 1. A win can therefore move the profile on to stage
        // 2.
        WriteStageList({ 1, 1, 1 });
        return Begin(1);
    }
};

} // namespace

TEST(M3Flow, TheLevelIsWonOneSecondAfterTheBoardCalmsDown)
{
    FlowHarness h;
    h.Load(OneTileLevel());
    h.Ready();
    CM3* b = h.board.get();
    b->TrySwap(2, 0, 3, 0);
    // The last frame in which anything moved resets the idle clock.
    int frame = 0, lastBusy = 0;
    while (!b->completeDialog && frame < 60 * 20) {
        h.Play(1);
        ++frame;
        // The idle clock grows by a frame's time while nothing moves. A value of at most one and a
        // half frames means it was reset in this frame or the one before, without comparing
        // doubles for equality.
        if (b->idleClock <= 1.5 * h.Dt())
            lastBusy = frame;
        EXPECT_EQ(b->failedDialog, nullptr);
    }
    ASSERT_NE(b->completeDialog, nullptr) << "the level was never won";
    double calm = (frame - lastBusy) * h.Dt();
    EXPECT_GE(calm, 1.0);
    EXPECT_LE(calm, 1.0 + 3 * h.Dt());
    EXPECT_TRUE(b->won);
    EXPECT_EQ(b->samplePlays[M3S_LEVEL_COMPLETE_FANFARES], 1);
}

TEST(M3Flow, OutOfMovesOpensTheFailedDialogAndGivesFiveMoves)
{
    FlowHarness h;
    // The level's movesLimit counts in this mode only; without it the limit's counter on the panel
    // stays hidden.
    h.profiles->SetMovesLimitMode(true);
    M3Level level = OpenLevel();
    level.movesLimit = 1;
    h.Load(level);
    h.Ready();
    CM3* b = h.board.get();
    EXPECT_EQ(Text(b->gameDialog.get(), 14), "1");
    b->TrySwap(2, 0, 3, 0);
    ASSERT_TRUE(h.PlayUntil([b] { return b->failedDialog != nullptr; }, 60 * 10));
    EXPECT_FALSE(b->won);
    EXPECT_EQ(b->completeDialog, nullptr);
    // The five moves go to the profile as the dialog opens, before the player chooses anything.
    // The retry adds them to the level's own limit, which is why the panel then shows 1 + 5 = 6.
    EXPECT_EQ(h.profiles->GetAddedMoves(), 5);
    EXPECT_EQ(h.profiles->GetAddedTime(), 0);
    EXPECT_EQ(b->failedDialog->GetAlpha(10), 1.0) << "the moves message";
    EXPECT_EQ(b->failedDialog->GetAlpha(11), 0.0);

    // Retry: the pieces fly away and the level starts again with the five moves.
    ASSERT_TRUE(h.PlayUntil([b] { return b->failedDialog->Alpha() == 1.0; }, 200));
    ASSERT_TRUE(h.ClickElement(b->failedDialog.get(), 1));
    EXPECT_TRUE(b->flyAway);
    ASSERT_TRUE(h.PlayUntil([b] { return !b->flyAway && b->movesMade == 0 && !b->failedDialog; }, 200));
    EXPECT_TRUE(b->restarted);
    EXPECT_EQ(Text(b->gameDialog.get(), 14), "6");
    EXPECT_TRUE(h.owner.codes.empty());
}

TEST(M3Flow, TheClockStartsWithTheFirstMoveAndStandsWhileTheMenuIsOpen)
{
    FlowHarness h;
    h.profiles->SetTimedMode(true);
    M3Level level = OpenLevel();
    level.timeLimit = 100;
    h.Load(level);
    h.Ready();
    CM3* b = h.board.get();
    h.Play(120);
    EXPECT_EQ(b->levelClock, 0.0) << "no move yet";
    EXPECT_EQ(Text(b->gameDialog.get(), 14), "1:40");
    b->TrySwap(2, 0, 3, 0);
    h.Play(60);
    EXPECT_NEAR(b->levelClock, 60 * h.Dt(), 2 * h.Dt());

    // The panel has to be fully shown and at rest before its menu button is clicked.
    ASSERT_TRUE(h.PlayUntil([b] { return b->gameDialog->Alpha() == 1.0 && !b->gameDialog->IsShifting(); }, 200));
    ASSERT_TRUE(h.ClickElement(b->gameDialog.get(), 1));
    ASSERT_NE(b->menuDialog, nullptr);
    double clock = b->levelClock;
    h.Play(100);
    EXPECT_EQ(b->levelClock, clock) << "the clock stands while the menu is open";
    ASSERT_TRUE(h.PlayUntil([b] { return b->menuDialog->Alpha() == 1.0; }, 200));
    ASSERT_TRUE(h.ClickElement(b->menuDialog.get(), 1)); // resume
    ASSERT_TRUE(h.PlayUntil([b] { return !b->menuDialog; }, 200));
    h.Play(10);
    EXPECT_GT(b->levelClock, clock);
}

TEST(M3Flow, TheTimeLeftShowsWholeSeconds)
{
    struct Case {
        int limit;
        double clock;
        const char* shown;
    } cases[] = {
        { 60, 0.1, "0:59" },   // 59.9 s left
        { 60, 0.0, "1:00" },
        { 60, 59.95, "0:00" },
        { 60, 75.0, "0:00" }, // never below 0
        { 125, 0.0, "2:05" },
    };
    for (const Case& k : cases) {
        FlowHarness h;
        h.profiles->SetTimedMode(true);
        M3Level level = OpenLevel();
        level.timeLimit = k.limit;
        h.Load(level);
        h.board->levelClock = k.clock;
        // The display is refreshed directly, with no frame played, so the clock keeps the exact
        // value of the case.
        h.board->UpdateLimitsDisplay();
        EXPECT_EQ(Text(h.board->gameDialog.get(), 14), k.shown) << k.limit << " s, clock " << k.clock;
    }
}

// Six moves left or fewer earn five more: 10 - 4 = 6 does, 10 - 3 = 7 does not. A limit already
// used up, 10 - 10 = 0, is treated the same way.
TEST(M3Flow, ARestartCloseToTheMoveLimitGivesFiveMoreMoves)
{
    struct Case {
        int movesMade;
        int extra;
    } cases[] = { { 4, 5 }, { 3, 0 }, { 10, 5 } }; // 6, 7 and 0 moves left of 10
    for (const Case& k : cases) {
        FlowHarness h;
        h.profiles->SetMovesLimitMode(true);
        M3Level level = OpenLevel();
        level.movesLimit = 10;
        h.Load(level);
        h.Ready();
        CM3* b = h.board.get();
        b->movesMade = k.movesMade;
        // Message 1 from the panel opens the menu just as a click on its element 1 does. It
        // follows the change of movesMade with no frame between, so the menu is up before the
        // board can act on a spent limit.
        b->OnMessage(1, b->gameDialog.get());
        ASSERT_NE(b->menuDialog, nullptr);
        ASSERT_TRUE(h.PlayUntil([b] { return b->menuDialog->Alpha() == 1.0; }, 200));
        ASSERT_TRUE(h.ClickElement(b->menuDialog.get(), 2));
        // The moves are granted in the click itself, before the pieces have flown away and the
        // level starts again.
        EXPECT_EQ(h.profiles->GetAddedMoves(), k.extra) << 10 - k.movesMade << " moves left";
        ASSERT_TRUE(h.PlayUntil([b] { return !b->menuDialog && !b->flyAway; }, 300));
        EXPECT_EQ(b->movesMade, 0) << "the level started again";
    }
}

// Less than 20 s left earns 40 s more: 100 - 81 = 19 does, exactly 20 does not.
TEST(M3Flow, ARestartCloseToTheTimeLimitGivesFortySeconds)
{
    struct Case {
        double clock;
        int extra;
    } cases[] = { { 81, 40 }, { 80, 0 } }; // 19 and 20 s left of 100
    for (const Case& k : cases) {
        FlowHarness h;
        h.profiles->SetTimedMode(true);
        M3Level level = OpenLevel();
        level.timeLimit = 100;
        h.Load(level);
        h.Ready();
        CM3* b = h.board.get();
        b->levelClock = k.clock;
        b->OnMessage(1, b->gameDialog.get());
        // Both messages are sent without a frame between them. In the second case a single frame
        // on the clock would bring the time left below 20 s and change the result.
        b->OnMessage(2, b->menuDialog.get());
        EXPECT_EQ(h.profiles->GetAddedTime(), k.extra) << 100 - k.clock << " s left";
    }
}

TEST(M3Flow, TheLastCoinTakenAsTheTimeRunsOutWins)
{
    // The coin leaves in the frame the time runs out, or a little later in
    // the same turn's cascade.
    for (int lateFrames : { 0, 20 }) {
        FlowHarness h;
        h.profiles->SetTimedMode(true);
        M3Level level = OpenLevel();
        level.holdOpen = false;
        level.rows = { "1121", "2212", "1211", "C__2" };
        level.legend['C'] = "Coin=\"1\"";
        level.timeLimit = 10;
        h.Load(level);
        h.Ready();
        CM3* b = h.board.get();
        // The clock does not run before the first move, so one is counted here without being
        // played.
        b->movesMade = 1;
        // Half a frame is left, so the next frame played is the one in which the time runs out.
        b->levelClock = 10.0 - h.Dt() / 2;
        CM3Item* coin = b->CellAt(0, 3)->item.get();
        ASSERT_EQ(CM3Item::GetType(coin), M3_ITEM_COIN);
        b->idleClock = lateFrames > 0 ? 0 : b->idleClock;
        if (lateFrames == 0)
            coin->Remove();
        h.Play(1);
        EXPECT_TRUE(b->ended) << "the time has run out";
        // The turn's cascade goes on for a while, and takes the coin.
        for (int i = 0; i < lateFrames; ++i) {
            // The result waits until the board has been idle for a second. Setting the idle clock
            // back in each frame stands in for a cascade that is still running, so no dialog opens
            // before the coin is taken.
            b->idleClock = 0;
            h.Play(1);
        }
        if (lateFrames > 0) {
            b->idleClock = 0;
            coin->Remove();
        }
        ASSERT_TRUE(h.PlayUntil([b] { return b->completeDialog || b->failedDialog; }, 60 * 10));
        EXPECT_NE(b->completeDialog, nullptr) << "won, coin taken " << lateFrames << " frames after the time ran out";
        EXPECT_EQ(b->failedDialog, nullptr);
        // A taken coin counts once it has flown off the board.
        ASSERT_TRUE(h.PlayUntil([b] { return b->removing.empty(); }, 60 * 3));
        EXPECT_EQ(b->coinsCollected, 1);
    }
}

// The tally has two halves: the counter first climbs to the number of coins placed, and after the
// click on continue it falls to 0 while the player's total rises by the same amount, here from 100
// to 105.
TEST(M3Flow, TheTallyCountsTheCoinsUpAndIntoThePlayersCoins)
{
    FlowHarness h;
    h.profiles->AddCoins(100);
    h.Load(OneTileLevel());
    h.Ready();
    CM3* b = h.board.get();
    b->coinsPlaced = 5; // as if the level had placed five coins
    b->TrySwap(2, 0, 3, 0);
    ASSERT_TRUE(h.PlayUntil([b] { return b->completeDialog && b->completeDialog->Alpha() == 1.0; }, 60 * 20));
    CPicturesSet* d = b->completeDialog.get();
    EXPECT_EQ(Text(d, 34), "100 coins");
    // One coin every 0.07 s up to the five placed.
    h.PlayUntil([b] { return b->tallyCounter == 5; }, 200);
    EXPECT_EQ(Text(d, 12), "- 5");
    EXPECT_EQ(b->samplePlays[M3S_LEVEL_COMPLETE_TRANSFER], 5);
    h.Play(30);
    EXPECT_EQ(b->tallyCounter, 5) << "no further than the coins placed";

    ASSERT_TRUE(h.ClickElement(d, 1)); // continue
    EXPECT_TRUE(b->tallyTransfer);
    ASSERT_TRUE(h.PlayUntil([b] { return b->tallyCounter == 0; }, 200));
    EXPECT_EQ(Text(d, 34), "105 coins") << "the coins moved into the player's";
    EXPECT_EQ(Text(d, 12), "- 0");
    // An empty counter does not end the level yet. The profile moves to the next stage after a
    // pause, by the time the pieces start to fly away.
    EXPECT_EQ(h.profiles->GetCurrentStage(), 1) << "not before the closing pause";

    ASSERT_TRUE(h.PlayUntil([b] { return b->flyAway != 0; }, 200));
    EXPECT_EQ(h.profiles->GetCoins(), 105);
    EXPECT_EQ(h.profiles->GetCurrentStage(), 2);
    // Starting from -1 makes a result that was not written stand out from a real count.
    int time = -1, moves = -1;
    EXPECT_TRUE(h.profiles->GetLevelResult(1, &time, &moves));
    EXPECT_EQ(moves, 1);
    // The dialog and then the panel fade out; the owner hears the result.
    ASSERT_TRUE(h.PlayUntil([&h] { return !h.owner.codes.empty(); }, 300));
    EXPECT_EQ(h.owner.codes, std::vector<int>({ M3_RESULT }));
    EXPECT_EQ(b->completeDialog, nullptr);
}

TEST(M3Flow, ALevelWithoutCoinsStillClosesItsTally)
{
    for (double pause : { 0.5, 0.0 }) { // a dialog that names no pause closes too
        M3Dialogs dialogs;
        // With no coins there is no transfer to wait for, so the closing must come from the pause
        // alone, and a pause of 0 has to end it too.
        dialogs.closingPause = pause;
        FlowHarness h(dialogs);
        h.Load(OneTileLevel());
        h.Ready();
        CM3* b = h.board.get();
        ASSERT_EQ(b->coinsPlaced, 0);
        b->TrySwap(2, 0, 3, 0);
        ASSERT_TRUE(h.PlayUntil([b] { return b->completeDialog && b->completeDialog->Alpha() == 1.0; }, 60 * 20));
        ASSERT_TRUE(h.ClickElement(b->completeDialog.get(), 1));
        ASSERT_TRUE(h.PlayUntil([&h] { return !h.owner.codes.empty(); }, 400)) << "pause " << pause;
        EXPECT_EQ(h.profiles->GetCurrentStage(), 2);
    }
}

TEST(M3Flow, MoreThanTwentyCoinsNeverShowANegativeCount)
{
    FlowHarness h;
    // The hooks are global and outlive the harness, so the last line of the test puts the default
    // back. One stage to the next element is what makes the text below start from 20 coins.
    g_m3CityHooks.countStagesToNextElement = [] { return 1; };
    h.Load(OneTileLevel());
    h.Ready();
    CM3* b = h.board.get();
    // The panel counts down from 20, so 25 coins would give 20 - 25 = -5; it shows 0 instead.
    b->coinsPlaced = 25;
    b->coinsCollected = 25;
    h.Play(1);
    EXPECT_EQ(Text(b->gameDialog.get(), 15), "0");
    b->TrySwap(2, 0, 3, 0);
    ASSERT_TRUE(h.PlayUntil([b] { return b->completeDialog && b->completeDialog->Alpha() == 1.0; }, 60 * 20));
    CPicturesSet* d = b->completeDialog.get();
    EXPECT_EQ(Text(d, 35), "20 to the next");
    h.PlayUntil([b] { return b->tallyCounter == 25; }, 300);
    ASSERT_TRUE(h.ClickElement(d, 1));
    // The transfer moves 25 coins against 20 still needed, so the lower text reaches 0 with five
    // coins to go. It is read after each frame to catch a minus sign in between, and the loop
    // stops if the dialog goes, because d points into it.
    while (b->tallyCounter > 0 && b->completeDialog) {
        h.Play(1);
        std::string coins = Text(d, 34), next = Text(d, 35);
        EXPECT_EQ(coins.find('-'), std::string::npos) << coins;
        EXPECT_EQ(next.find('-'), std::string::npos) << next;
    }
    EXPECT_EQ(Text(d, 34), "25 coins");
    EXPECT_EQ(Text(d, 35), "0 to the next");
    h.PlayUntil([b] { return b->flyAway != 0; }, 200);
    EXPECT_EQ(h.profiles->GetCoins(), 25);
    g_m3CityHooks = CM3CityHooks();
}

TEST(M3Flow, CoinsDeletedWithTheBoardAreNotCollected)
{
    FlowHarness h;
    M3Level level = OpenLevel();
    level.rows = { "1121", "2212", "1211", "CC_C" };
    level.legend['C'] = "Coin=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    EXPECT_EQ(b->coinsPlaced, 3);
    // No line forms, not even in the board's first refill: a line beside a
    // coin would take it too.
    b->matchingStopped = 1;
    h.Ready();
    b->CellAt(0, 3)->item->Remove();
    ASSERT_TRUE(h.PlayUntil([b] { return b->removing.empty(); }, 100));
    EXPECT_EQ(b->coinsCollected, 1) << "a coin that leaves the board is collected";
    h.Play(1);
    // One coin taken leaves 20 - 1 = 19 on the panel; the two still on the board do not count.
    EXPECT_EQ(Text(b->gameDialog.get(), 15), "19");
    // A restart deletes the board with its two coins.
    b->InitLevel(1);
    // Zero here means two things: the count of the old board was cleared, and the two coins
    // deleted with it were not added.
    EXPECT_EQ(b->coinsCollected, 0);
    h.board.reset();
}

// A text is used as a format only if it holds exactly the %d conversions its values need: one for
// the coins, two for the moves. Flags, small widths and %% are accepted, so 7 in "%03d" gives 007.
// Anything else is shown as it stands, because a wrong conversion would make the formatting read
// arguments that were not passed or, with %n, write through one.
TEST(M3Flow, TheResultTextsTakeOnlyTheConversionsGiven)
{
    struct Case {
        const char* what;
        std::string coins, moves;
        const char* coinsShown;
        const char* movesShown;
    } cases[] = {
        { "plain formats", "%d coins", "%d of %d", "7 coins", "1 of 3" },
        { "flags and widths", "%03d", "%2d/%-3d|", "007", " 1/3  |" },
        { "a per cent sign", "%d%% more", "100%% %d %d", "7% more", "100% 1 3" },
        { "too many", "%d %d", "%d %d %d", "%d %d", "%d %d %d" },
        { "too few", "coins", "%d", "coins", "%d" },
        { "a string", "%s", "%d %s", "%s", "%d %s" },
        { "a count", "%n%d", "%d%n", "%n%d", "%d%n" },
        { "a star", "%*d", "%d %.*d", "%*d", "%d %.*d" },
        { "a length", "%ld", "%lld %d", "%ld", "%lld %d" },
        { "a huge width", "%999999d", "%d %1000d", "%999999d", "%d %1000d" },
        { "a lone sign", "%", "%d %", "%", "%d %" },
    };
    for (const Case& k : cases) {
        M3Dialogs dialogs;
        dialogs.coins = k.coins;
        dialogs.moves = k.moves;
        FlowHarness h(dialogs);
        h.profiles->SetMovesLimitMode(true);
        h.profiles->AddCoins(7);
        M3Level level = OneTileLevel();
        level.movesLimit = 3;
        h.Load(level);
        CM3* b = h.board.get();
        b->movesMade = 1;
        // The win is called directly, so the dialog texts are made from the 7 coins and the 1 of 3
        // moves set above, with no frame in between.
        b->LevelComplete();
        ASSERT_NE(b->completeDialog, nullptr) << k.what;
        EXPECT_EQ(Text(b->completeDialog.get(), 34), k.coinsShown) << k.what;
        EXPECT_EQ(Text(b->completeDialog.get(), 13), k.movesShown) << k.what;
    }
}

TEST(M3Flow, ATimedWinShowsTheClockAgainstTheLimit)
{
    FlowHarness h;
    h.profiles->SetTimedMode(true);
    M3Level level = OneTileLevel();
    level.timeLimit = 130;
    h.Load(level);
    h.Ready();
    CM3* b = h.board.get();
    b->TrySwap(2, 0, 3, 0);
    // The clock is set after the swap and runs on through the calm second before the win. It has
    // passed 66 s but not 67 s when the dialog opens, which reads 1:06; the limit of 130 s reads
    // 2:10.
    b->levelClock = 65.0;
    ASSERT_TRUE(h.PlayUntil([b] { return b->completeDialog != nullptr; }, 60 * 20));
    // The win waits for the tile's spark to reach its counter.
    EXPECT_EQ(Text(b->completeDialog.get(), 13), "1:06 of 2:10");
}

TEST(M3Flow, QuittingFromTheMenuFliesThePiecesAwayAndReports)
{
    FlowHarness h;
    h.Load(OpenLevel());
    h.Ready();
    CM3* b = h.board.get();
    ASSERT_TRUE(h.PlayUntil([b] { return b->gameDialog->Alpha() == 1.0 && !b->gameDialog->IsShifting(); }, 200));
    ASSERT_TRUE(h.ClickElement(b->gameDialog.get(), 1));
    ASSERT_TRUE(h.PlayUntil([b] { return b->menuDialog && b->menuDialog->Alpha() == 1.0; }, 200));
    ASSERT_TRUE(h.ClickElement(b->menuDialog.get(), 4));
    EXPECT_TRUE(b->flyAway);
    // Quitting and restarting both make the pieces fly away; this flag tells the board which of
    // the two follows.
    EXPECT_FALSE(b->flyAwayRestart);
    EXPECT_EQ(b->samplePlays[M3S_DROP_FIGURES2], 1);
    ASSERT_TRUE(h.PlayUntil([&h] { return !h.owner.codes.empty(); }, 300));
    // The owner gets the same code as after a win, so the difference lies in the profile's stage,
    // not in the report.
    EXPECT_EQ(h.owner.codes, std::vector<int>({ M3_RESULT }));
    EXPECT_EQ(h.profiles->GetCurrentStage(), 1) << "a level left unfinished does not advance";
}

TEST(M3Flow, TheSkipOfferAfterTenMinutes)
{
    // Accepted, the level counts as done; declined, it comes back after
    // another ten minutes.
    for (int answer : { 1, 2 }) {
        FlowHarness h;
        h.Load(OpenLevel());
        h.Ready();
        CM3* b = h.board.get();
        // 599 s and ten frames stay short of the 600 s that bring the offer; the two seconds added
        // next go past them.
        h.profiles->AddTimeInLevel(599.0);
        h.Play(10);
        EXPECT_EQ(b->skipOffer, nullptr);
        h.profiles->AddTimeInLevel(2.0);
        h.Play(1);
        ASSERT_NE(b->skipOffer, nullptr);
        EXPECT_FALSE(b->IsInputFree() && !b->IsInputBlockedByDialog()) << "the offer holds the board";
        ASSERT_TRUE(h.PlayUntil([b] { return b->skipOffer->Alpha() == 1.0; }, 200));
        ASSERT_TRUE(h.ClickElement(b->skipOffer.get(), answer));
        ASSERT_TRUE(h.PlayUntil([b] { return !b->skipOffer; }, 200));
        if (answer == 1) {
            EXPECT_TRUE(b->skipped);
            // The level is held open by a goal that cannot be reached, so the skip alone brings
            // the win.
            ASSERT_TRUE(h.PlayUntil([b] { return b->completeDialog != nullptr; }, 400)) << "a skip wins";
        } else {
            EXPECT_FALSE(b->skipped);
            // Declining sets the time in the level back to 0, so the offer is not made again in
            // the next frames.
            EXPECT_EQ(h.profiles->GetTimeInLevel(), 0.0);
            h.Play(60);
            EXPECT_EQ(b->skipOffer, nullptr);
        }
    }
}

TEST(M3Flow, FinishedGoalsFadeTheirCountersOut)
{
    FlowHarness h;
    h.Load(OneTileLevel());
    h.Ready();
    CM3* b = h.board.get();
    CPicturesSet* d = b->gameDialog.get();
    // Each goal has a block of element ids, the first from 200 and the second from 300. In the
    // first block 200 is the tile, 201 the piece that clears it and 203 the number left.
    ASSERT_NE(d->FindElement(203), nullptr);
    EXPECT_EQ(Text(d, 203), "1");
    EXPECT_EQ(d->GetAlpha(15), 0.0) << "a level without coins hides their counter";
    b->TrySwap(2, 0, 3, 0);
    ASSERT_TRUE(h.PlayUntil([b] { return b->goalRemaining[0] == 0; }, 60 * 5));
    EXPECT_EQ(Text(d, 203), "0");
    // The counter reaches 0 first and fades afterwards, so the 0 can still be read in the check
    // above.
    ASSERT_TRUE(h.PlayUntil([d] { return d->GetAlpha(203) == 0.0; }, 200));
    EXPECT_EQ(d->GetAlpha(200), 0.0);
}

// With the limit shown the goals move left, by 171 for one goal and 175 for two. A second goal
// moves the first one 56 further left, from 658 to 602. The number keeps its place 18 right of its
// tile: 676 - 658 and 620 - 602.
TEST(M3Flow, GoalCountersMakeRoomForTheLimit)
{
    struct Case {
        bool limit;
        int goals;
        double tileX, counterX;
    } cases[] = {
        { false, 1, 658, 676 },
        { true, 1, 658 - 171, 676 - 171 },
        { false, 2, 602, 620 },
        { true, 2, 602 - 175, 620 - 175 },
    };
    for (const Case& k : cases) {
        FlowHarness h;
        if (k.limit)
            h.profiles->SetMovesLimitMode(true);
        M3Level level = OpenLevel();
        // Without this the goal that holds the level open would remain, and the tiles set below
        // are meant to be the only goals.
        level.holdOpen = false;
        level.movesLimit = 5;
        level.cellAttrs[{ 0, 0 }] = "Tiles=\"1\"";
        if (k.goals == 2)
            level.cellAttrs[{ 1, 0 }] = "Tiles=\"2\"";
        h.Load(level);
        CPicturesSet* d = h.board->gameDialog.get();
        const CPictureElement* tile = d->FindElement(200);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->x, k.tileX) << k.goals << " goals, limit " << k.limit;
        EXPECT_EQ(h.board->goalCounterX[0], k.counterX);
        EXPECT_EQ(d->FindElement(300) != nullptr, k.goals == 2);
        EXPECT_EQ(d->GetAlpha(14), k.limit ? 1.0 : 0.0);
    }
}

TEST(M3Flow, AGoalCounterShowsThePieceThatClearsItsTileUnlessAnyPieceDoes)
{
    for (bool everyKind : { false, true }) {
        FlowHarness h;
        M3Level level = OpenLevel();
        level.holdOpen = false;
        level.cellAttrs[{ 0, 0 }] = "Tiles=\"1\"";
        // In the first round kind 1 alone clears the tile, so its picture stands beside the tile.
        // In the second round all kinds do, and the element stays in the dialog but carries no
        // picture.
        for (int k = 0; k < int(level.kinds.size()); ++k)
            if (everyKind || k == 1)
                level.kindAttrs[k] = " remove_tile1=\"1\"";
        h.Load(level);
        const CPictureElement* kind = h.board->gameDialog->FindElement(201);
        ASSERT_NE(kind, nullptr);
        if (everyKind)
            EXPECT_EQ(kind->object, nullptr) << "the tile alone";
        else
            EXPECT_EQ(kind->object, h.board->kinds[1].picture);
    }
}
