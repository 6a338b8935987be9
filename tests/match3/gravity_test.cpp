// Gravity, refill, the idle check, the planted dice and the shuffle; and
// whole boards played to calm over many seeds.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

// Each case loads a tiny board and asks about one cell. The cases show that the answer depends on
// the cell above, and under a hole also on whether an upper neighbour could feed the cell
// diagonally.
TEST(M3Gravity, GenerationPoints)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::string> legend;
        // Column and row, both from 0, with row 0 at the top: (0, 1) is the first character of the
        // second string.
        int x, y;
        bool point;
    } cases[] = {
        { "row 0", { "_" }, {}, 0, 0, true },
        { "row 0 without generation", { "D" }, { { 'D', "DisableItemGeneration=\"1\"" } }, 0, 0, false },
        { "under a bottom wall", { "W", "_" }, { { 'W', "BottomWall=\"1\"" } }, 0, 1, true },
        { "under a cell", { "_", "_" }, {}, 0, 1, false },
        { "under a generator", { "S", "F" }, { { 'S', "Stone=\"1\"" }, { 'F', "ForceTileGeneration=\"1\"" } }, 0, 1,
          true },
        { "under a hole, forced", { ".", "F" }, { { 'F', "ForceTileGeneration=\"1\"" } }, 0, 1, true },
        { "under a hole, nothing beside", { "..", "__" }, {}, 0, 1, true },
        { "under a hole, fed from the upper right", { "._", "__" }, {}, 0, 1, false },
        { "under a hole, a right wall of its own", { "._", "R_" }, { { 'R', "RightWall=\"1\"" } }, 0, 1, true },
        { "under a hole, fed from the upper left", { "_.", "__" }, {}, 1, 1, false },
        { "under a hole, a wall to the left", { "_.", "R_" }, { { 'R', "RightWall=\"1\"" } }, 1, 1, true },
        { "under a hole, the upper left walled", { "W.", "__" }, { { 'W', "BottomWall=\"1\"" } }, 1, 1, true },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        level.legend = k.legend;
        h.Load(level);
        EXPECT_EQ(h.board->IsGenerationPoint(k.x, k.y), k.point) << k.what;
    }
}

// The hole at (1, 0) rules out a straight fall into (1, 1), so the pieces at (0, 0) and (2, 0)
// compete for it.
TEST(M3Gravity, DiagonalFillTakesTheUpperLeftFirst)
{
    M3Level level;
    level.rows = { "1.2", "3_3" };
    {
        M3Harness h;
        h.Load(level);
        // A single pass is enough, because the move shows in the target cell's incoming pointer
        // before the piece has landed.
        h.board->TransferDown(M3Harness::kDt);
        const CM3Cell* c = h.board->CellAt(1, 1);
        ASSERT_NE(c->incoming, nullptr);
        // While a piece is on its way, cellX still gives the column it left and targetX the column
        // it is bound for.
        EXPECT_EQ(c->incoming->cellX, 0) << "from the upper left";
        EXPECT_EQ(c->incoming->targetX, 1);
        // The piece that lost the choice must stay where it was, while the source cell of the
        // winner is already empty.
        EXPECT_NE(h.board->CellAt(2, 0)->item, nullptr);
        EXPECT_EQ(h.board->CellAt(0, 0)->item, nullptr);
    }
    M3Harness h2;
    // The level object is reused with new rows. W puts a piece with a wall beneath it at (0, 0),
    // which must block the diagonal way out as well as the straight one.
    level.rows = { "W.2", "3_3" };
    level.legend['W'] = "Item=\"1\" BottomWall=\"1\"";
    h2.Load(level);
    h2.board->TransferDown(M3Harness::kDt);
    ASSERT_NE(h2.board->CellAt(1, 1)->incoming, nullptr);
    EXPECT_EQ(h2.board->CellAt(1, 1)->incoming->cellX, 2) << "the upper right when the upper left is walled";
}

// Each case watches the cell below or diagonally below the thing under test and asks whether
// something from the row above has set out for it.
TEST(M3Gravity, WhatFalls)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::string> legend;
        // The watched target cell, not the place of the falling thing, which stands one row
        // higher.
        int x, y;
        bool falls;
    } cases[] = {
        { "a box straight down", { "X", "_" }, { { 'X', "Box=\"1\"" } }, 0, 1, true },
        { "a box never diagonally", { "X.", "3_" }, { { 'X', "Box=\"1\"" } }, 1, 1, false },
        { "a drop straight down", { "D", "_" }, { { 'D', "Kaplja=\"1\"" } }, 0, 1, true },
        { "a drop never onto a tile", { "D", "T" }, { { 'D', "Kaplja=\"1\"" }, { 'T', "Tiles=\"1\"" } }, 0, 1, false },
        { "a stone of strength 1 stays", { "S", "_" }, { { 'S', "Stone=\"1\"" } }, 0, 1, false },
        { "a chained piece stays", { "C", "_" }, { { 'C', "Item=\"1\" Chain=\"1\"" } }, 0, 1, false },
        { "a coin stays", { "C", "_" }, { { 'C', "Coin=\"1\"" } }, 0, 1, false },
        { "nothing through a bottom wall", { "W", "_" }, { { 'W', "Item=\"1\" BottomWall=\"1\"" } }, 0, 1, false },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        level.legend = k.legend;
        h.Load(level);
        // Refill would fill the cell under a wall; only the falling item counts.
        for (int i = 0; i < 3; ++i)
            h.board->TransferDown(M3Harness::kDt);
        const CM3Cell* c = h.board->CellAt(k.x, k.y);
        // Comparing only the row catches diagonal moves too: in the second case a box sliding from
        // (0, 0) to (1, 1) would have cellY 0, equal to 1 - 1, and count as a fall. The spawned
        // test leaves out pieces made by refill.
        bool fell = c->incoming && c->incoming->cellY == k.y - 1 && !c->incoming->spawned;
        EXPECT_EQ(fell, k.falls) << k.what;
    }
}

// Two delays are measured in frames, one after the other: from the mark to the removal, then from
// the empty cell to the next piece setting out.
TEST(M3Gravity, AnEmptiedCellWaitsATenthOfASecond)
{
    M3Harness h;
    M3Level level;
    // Each row and each column holds three different pieces, so no line clears by itself and the
    // marked piece is the one removal under way.
    level.rows = { "123", "231", "312" };
    level.legend = {};
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3Cell* c = b->CellAt(1, 2);
    // Setting the mark by hand starts the removal without a swap or a line.
    c->item->marked = 1;
    int frame = 0;
    // The limit of 64 frames, one second, turns a removal that never ends into a failed check
    // instead of an endless loop.
    while (c->item && frame < 64) {
        h.Step(1);
        ++frame;
    }
    ASSERT_EQ(c->item, nullptr);
    // At 64 frames a second six frames are 0.094 s and seven are 0.109 s, so the seventh is the
    // first to pass a tenth.
    EXPECT_EQ(frame, 7) << "the removal takes a tenth of a second";
    int waited = 0;
    while (!c->incoming && !c->item && waited < 64) {
        h.Step(1);
        ++waited;
    }
    // A tenth of a second is 6.4 frames. The bounds 5 and 7 leave room for the frame in which the
    // wait starts or ends.
    EXPECT_GE(waited, 5);
    EXPECT_LE(waited, 7);
    EXPECT_NE(c->incoming, nullptr);
}

// Follows one shuffle from the calm before it to its end, with two cells that must keep their
// colours.
TEST(M3Gravity, NoMovesShuffleAfterTwoAndAHalfSecondsOfCalm)
{
    M3Harness h;
    M3Level level;
    level.kinds = { "fig_a", "fig_b", "fig_c", "fig_d" };
    // Each row is the one above shifted by one place, so no swap of neighbours lines up three.
    // ColourAt counts from 0, so the digit 1 reads as colour 0.
    level.rows = { "1234", "2341", "3412" };
    level.legend = {};
    // The keys are column and row: this is the upper left piece, and the chained one at (3, 2) is
    // the lower right.
    level.cellAttrs[{ 0, 0 }] = "DisableBonus=\"1\"";
    level.cellAttrs[{ 3, 2 }] = "Chain=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    ASSERT_EQ(b->CountPossibleMoves(), 0);
    // 150 frames are about 2.34 s, just short of the 2.5 s of calm the shuffle needs.
    h.Step(150);
    EXPECT_FALSE(b->shuffle);
    EXPECT_EQ(h.ColourAt(1, 0), 1) << "no shuffle before 2.5 s of calm";
    int frames = 0;
    while (!b->shuffle && frames < 64) {
        h.Step(1);
        ++frames;
    }
    EXPECT_TRUE(b->shuffle);
    // The clock is read after the shuffle has begun, so starting one must not set it back to zero
    // at once.
    EXPECT_GT(b->idleClock, 2.5);
    // The pieces carry the ones they replaced while the cross-fade runs.
    const CM3StandartItem* p = AsStandart(b->CellAt(1, 1)->item.get());
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->attachment);
    ASSERT_NE(p->attached, nullptr);
    EXPECT_TRUE(p->attached->outgoing);
    // 70 frames are about 1.09 s, a little more than the one second the shuffle lasts.
    h.Step(70);
    EXPECT_FALSE(b->shuffle) << "the shuffle lasts one second";
    // The replaced piece is let go when the cross-fade ends; until then the new piece holds it.
    EXPECT_EQ(AsStandart(b->CellAt(1, 1)->item.get())->attached, nullptr);
    EXPECT_EQ(h.ColourAt(0, 0), 0) << "a DisableBonus cell keeps its colour";
    EXPECT_EQ(h.ColourAt(3, 2), 1) << "a chained piece keeps its colour";
}

// Coins and a key have no colour to change, so neither long calm nor a direct request may leave
// the board in a shuffle.
TEST(M3Gravity, NothingToRecolourMeansNoShuffle)
{
    M3Harness h;
    M3Level level;
    level.holdOpen = false; // the coins are the goal
    level.rows = { "CKC" };
    level.legend['C'] = "Coin=\"1\"";
    level.legend['K'] = "Key=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    // Four seconds, well past the 2.5 s after which a board without moves would otherwise shuffle.
    h.Step(64 * 4);
    EXPECT_FALSE(b->shuffle);
    // The request is a flag that must be cleared even when no piece can take a new colour.
    b->forcedShuffle = 1;
    h.Step(64);
    EXPECT_FALSE(b->forcedShuffle) << "a forced shuffle with nothing to do ends at once";
}

// The board has one move left and a last swap written in by hand; the cases vary the moves made
// and the cells closed to bonuses.
TEST(M3Gravity, DiceIsPlantedOnTheLastSwapWithOneMoveLeft)
{
    struct Case {
        const char* what;
        std::map<std::pair<int, int>, std::string> attrs;
        int movesMade;
        int diceX; // -1: none
    } cases[] = {
        { "on the first cell of the last swap", {}, 1, 0 },
        { "none before the first move", {}, 0, -1 },
        { "the first free cell column by column",
          { { { 0, 0 }, "DisableBonus=\"1\"" }, { { 1, 0 }, "DisableBonus=\"1\"" } }, 1, 2 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        // The one move is swapping the last two pieces, which turns 1121 into 1112.
        level.rows = { "1121" };
        level.cellAttrs = k.attrs;
        h.Load(level);
        CM3* b = h.board.get();
        ASSERT_EQ(b->CountPossibleMoves(), 1) << k.what;
        b->movesMade = k.movesMade;
        // The four numbers are the two cells of the swap, x before y: (0, 0) and (1, 0). In the
        // third case both refuse bonuses, so the dice goes to column 2.
        b->lastSwap[0] = 0;
        b->lastSwap[1] = 0;
        b->lastSwap[2] = 1;
        b->lastSwap[3] = 0;
        h.Step(64 * 8);
        // A position of -1 after the scan means no dice, the same value the cases use for none.
        int dice = 0, at = -1;
        for (int x = 0; x < 4; ++x)
            if (BonusKind(b->CellAt(x, 0)->item.get()) == M3_BONUS_DICE) {
                ++dice;
                at = x;
            }
        EXPECT_EQ(at, k.diceX) << k.what;
        // The position keeps just the last dice found, so the number of dice needs a check of its
        // own.
        EXPECT_LE(dice, 1) << k.what << ": never a second dice";
    }
}

// A dice counts against a new one in two states, as a pending kind on a cell and as a finished
// item, and each is tried alone.
TEST(M3Gravity, OneDiceAtATime)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1121", "2212" };
    h.Load(level);
    CM3* b = h.board.get();
    EXPECT_TRUE(b->CanPlantDice(0, 0, M3_BONUS_DICE));
    b->CellAt(3, 1)->pendingBonusKind = M3_BONUS_DICE;
    EXPECT_FALSE(b->CanPlantDice(0, 0, M3_BONUS_DICE)) << "one is being made";
    // The pending mark is cleared so that the next refusal can come from the standing dice alone.
    b->CellAt(3, 1)->pendingBonusKind = 0;
    auto dice = std::make_unique<CM3BonusItem>();
    dice->SetKind(M3_BONUS_DICE, 1);
    // The cell owns its item, so the move hands the dice over and destroys the piece that stood
    // there.
    b->CellAt(3, 1)->item = std::move(dice);
    EXPECT_FALSE(b->CanPlantDice(0, 0, M3_BONUS_DICE)) << "one stands on the board";
}

// Plays up to eight matching swaps for each seed on a board with holes and two walls, and checks
// that it settles after each and ends full.
TEST(M3Gravity, BoardsRunToCalmOverManySeeds)
{
    M3Level level;
    level.rows = { "????????",
                   "????????",
                   "??.??.??",
                   "????????",
                   "???WW???",
                   "????????",
                   "????????" };
    level.legend['W'] = "AnyItem=\"1\" BottomWall=\"1\"";
    for (unsigned seed = 1; seed <= 12; ++seed) {
        M3Harness h(seed);
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady()) << "seed " << seed;
        CM3* b = h.board.get();
        int moves = 0;
        // An attempt that finds no swap goes to a shuffle, so 20 attempts leave room for 12
        // shuffles besides the 8 moves.
        for (int attempt = 0; attempt < 20 && moves < 8; ++attempt) {
            // A swap of two pieces into a line (bonuses do nothing yet).
            bool swapped = false;
            for (int x = 0; x < 8 && !swapped; ++x)
                for (int y = 0; y < 7 && !swapped; ++y)
                    for (int d = 0; d < 2 && !swapped; ++d) {
                        // Trying just the right and the lower neighbour meets each pair once. At
                        // the edge x2 can be 8 or y2 can be 7, so the ColourAt tests stand before
                        // the swap tests.
                        int x2 = x + (d == 0), y2 = y + (d == 1);
                        if (h.ColourAt(x, y) >= 0 && h.ColourAt(x2, y2) >= 0 && b->IsSwapAllowed(x, y, x2, y2) &&
                            b->SwapMakesMove(x, y, x2, y2)) {
                            b->TrySwap(x, y, x2, y2);
                            swapped = true;
                        }
                    }
            if (!swapped) {
                // No move: the board shuffles after 2.5 s of calm.
                h.Step(64 * 4);
                // A board that is not ready again after four seconds fails here; otherwise the
                // scan starts over on the shuffled pieces.
                ASSERT_TRUE(h.RunUntilReady()) << "seed " << seed;
                continue;
            }
            ++moves;
            ASSERT_TRUE(h.RunUntilCalm()) << "seed " << seed << " move " << moves;
            ASSERT_TRUE(h.RunUntilReady()) << "seed " << seed << " move " << moves;
        }
        EXPECT_EQ(moves, 8) << "seed " << seed;
        // Each swap was chosen because it makes a line, so eight moves give at least eight lines;
        // falling pieces may add more.
        EXPECT_GE(b->linesMade, 8) << "seed " << seed;
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 7; ++y)
                if (b->CellAt(x, y)) {
                    // CellAt gives null for the holes, which are skipped. The other cells must all
                    // have been refilled.
                    EXPECT_NE(b->CellAt(x, y)->item, nullptr) << "seed " << seed << " cell " << x << "," << y;
                }
    }
}

// The same play as above on a board crowded with obstacles, where pieces can be held fast and
// columns cut off from the refill.
TEST(M3Gravity, BoardsWithChainsWallsIceTilesAndBeetlesRunToCalm)
{
    M3Level level;
    level.kindAttrs[0] = "remove_tile1=\"1\"";
    level.kindAttrs[1] = "remove_tile1=\"1\"";
    level.rows = { "??C?????",
                   "?T??TT?B",
                   "??.?Z.??",
                   "?F??????",
                   "???WW?C?",
                   "??S??T??",
                   "?T??F???" };
    level.legend['C'] = "AnyItem=\"1\" Chain=\"1\"";
    level.legend['T'] = "AnyItem=\"1\" Tiles=\"1\"";
    level.legend['B'] = "AnyItem=\"1\" RightBoards=\"1\" BottomBoards=\"1\"";
    level.legend['Z'] = "AnyItem=\"1\" Zhuk=\"5\"";
    level.legend['F'] = "AnyItem=\"1\" Frozen=\"1\"";
    level.legend['W'] = "AnyItem=\"1\" BottomStones=\"1\"";
    level.legend['S'] = "Stone=\"1\"";
    for (unsigned seed = 1; seed <= 6; ++seed) {
        M3Harness h(seed);
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady()) << "seed " << seed;
        CM3* b = h.board.get();
        int moves = 0;
        for (int attempt = 0; attempt < 20 && moves < 10; ++attempt) {
            bool swapped = false;
            for (int x = 0; x < 8 && !swapped; ++x)
                for (int y = 0; y < 7 && !swapped; ++y)
                    for (int d = 0; d < 2 && !swapped; ++d) {
                        int x2 = x + (d == 0), y2 = y + (d == 1);
                        if (h.ColourAt(x, y) >= 0 && h.ColourAt(x2, y2) >= 0 && b->IsSwapAllowed(x, y, x2, y2) &&
                            b->SwapMakesMove(x, y, x2, y2)) {
                            b->TrySwap(x, y, x2, y2);
                            swapped = true;
                        }
                    }
            if (!swapped) {
                h.Step(64 * 4);
                ASSERT_TRUE(h.RunUntilReady()) << "seed " << seed;
                continue;
            }
            ++moves;
            ASSERT_TRUE(h.RunUntilCalm()) << "seed " << seed << " move " << moves;
            ASSERT_TRUE(h.RunUntilReady()) << "seed " << seed << " move " << moves;
        }
        // Five moves are enough here, though the loop aims at ten: with obstacles up to 15 of the
        // 20 attempts may find no swap.
        EXPECT_GE(moves, 5) << "seed " << seed;
        EXPECT_GE(b->linesMade, moves) << "seed " << seed;
    }
}
