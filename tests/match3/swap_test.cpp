// Selection, swap rules, the swap test and the swap motion.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

// Each board is built from text rows, and swaps are driven either through the board's own calls or
// through mouse events at cell centres. The rules come in two stages: IsSwapAllowed says whether
// two cells may trade at all, SwapMakesMove whether the trade counts as a move. TrySwap starts the
// motion for both outcomes, and the tests then advance frames of 1/64 s and read the flags on the
// pieces. Tests with motion or mouse input wait for RunUntilReady, because clicks are ignored
// before it. Item pointers taken before a swap show which piece ended up where.
TEST(M3Swap, RulesAsATable)
{
    // Coordinates are column, then row, both from 0. The first case turns "1121" into "1112",
    // three 1s in columns 0 to 2; the second turns "1212" into "2112", which has no three in a
    // row.
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::string> legend;
        int x1, y1, x2, y2;
        // accepted is compared where allowed is true, so in a refused case its value has no
        // effect.
        bool allowed, accepted;
    } cases[] = {
        { "a swap that makes a line", { "1121" }, {}, 2, 0, 3, 0, true, true },
        { "a swap that makes none", { "1212" }, {}, 0, 0, 1, 0, true, false },
        { "not neighbours", { "1121" }, {}, 1, 0, 3, 0, false, true },
        { "a wall between", { "11W1" }, { { 'W', "Item=\"2\" RightWall=\"1\"" } }, 2, 0, 3, 0, false, true },
        { "a wall under", { "W", "1" }, { { 'W', "Item=\"2\" BottomStones=\"1\"" } }, 0, 0, 0, 1, false, false },
        { "a drop across", { "D1" }, { { 'D', "Kaplja=\"1\"" } }, 0, 0, 1, 0, false, false },
        { "a drop down", { "D", "1" }, { { 'D', "Kaplja=\"1\"" } }, 0, 0, 0, 1, true, false },
        { "a drop onto a tile", { "D", "T" }, { { 'D', "Kaplja=\"1\"" }, { 'T', "Item=\"1\" Tiles=\"1\"" } },
          0, 0, 0, 1, false, false },
        { "a drop over a bottle", { "D", "1", "B", "B" }, { { 'D', "Kaplja=\"1\"" }, { 'B', "Bottle=\"1\"" } },
          0, 0, 0, 1, true, true },
        { "a drop over a gold shape", { "D", "1", "S" }, { { 'D', "Kaplja=\"1\"" }, { 'S', "Coin=\"4\"" } },
          0, 0, 0, 1, true, true },
        { "a key down", { "K", "1" }, { { 'K', "Key=\"1\"" } }, 0, 0, 0, 1, false, false },
        { "a key across", { "K12" }, { { 'K', "Key=\"1\"" } }, 0, 0, 1, 0, true, false },
        { "a key facing a tile", { "KT" }, { { 'K', "Key=\"1\"" }, { 'T', "Item=\"1\" Tiles=\"1\"" } }, 0, 0, 1, 0,
          false, false },
        { "a key into a lock", { "K1L" }, { { 'K', "Key=\"1\"" }, { 'L', "Coin=\"3\"" } }, 0, 0, 1, 0, true, true },
        { "a key to a lock behind a wall", { "KPL" },
          { { 'K', "Key=\"1\"" }, { 'L', "Coin=\"3\"" }, { 'P', "Item=\"1\" RightWall=\"1\"" } }, 0, 0, 1, 0,
          true, false },
        { "a whole coin cannot move", { "C1" }, { { 'C', "Coin=\"1\"" } }, 0, 0, 1, 0, false, false },
        { "coin halves joined", { "L1R" }, { { 'L', "Coin=\"7\"" }, { 'R', "Coin=\"8\"" } }, 0, 0, 1, 0, true,
          true },
        { "coin halves of one kind", { "L1L" }, { { 'L', "Coin=\"7\"" } }, 0, 0, 1, 0, true, false },
        { "a half down", { "L", "1" }, { { 'L', "Coin=\"7\"" } }, 0, 0, 0, 1, false, false },
        { "a bonus with any piece", { "B2" }, { { 'B', "Bonus=\"1\"" } }, 0, 0, 1, 0, true, true },
        { "a static bomb stays", { "B2" }, { { 'B', "Bonus=\"6\"" } }, 0, 0, 1, 0, false, true },
        { "a chained piece", { "1C21" }, { { 'C', "Item=\"1\" Chain=\"1\"" } }, 1, 0, 2, 0, false, false },
        { "a piece on a tile", { "11T1" }, { { 'T', "Item=\"2\" Tiles=\"1\"" } }, 2, 0, 3, 0, true, true },
        { "a toggle-blocked cell", { "11K1" }, { { 'K', "Item=\"2\"" } }, 2, 0, 3, 0, true, true },
    };
    for (const Case& k : cases) {
        // A fresh harness for each case keeps the pieces and counters of one board out of the
        // next.
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        level.legend = k.legend;
        h.Load(level);
        EXPECT_EQ(h.board->IsSwapAllowed(k.x1, k.y1, k.x2, k.y2), k.allowed) << k.what;
        if (k.allowed) {
            EXPECT_EQ(h.board->SwapMakesMove(k.x1, k.y1, k.x2, k.y2), k.accepted) << k.what;
        }
    }
    M3Harness h;
    M3Level level;
    level.rows = { "11K1" };
    level.legend['K'] = "Item=\"2\"";
    h.Load(level);
    // The same board is accepted by the last case of the table, so this flag, set by hand, is the
    // one difference that turns the answer into a refusal.
    h.board->CellAt(2, 0)->toggleBlocked = 1;
    EXPECT_FALSE(h.board->IsSwapAllowed(2, 0, 3, 0)) << "a cell blocked by a toggle button";
}

// The swap would make the top row "2112", with 2, 2, 1 down column 0 and 1, 1, 2 down column 1. No
// line forms, so both pieces travel out and come home.
TEST(M3Swap, RefusedSwapGoesOutAndBackAndCostsNoMove)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1212", "2121", "1212" };
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    int before = b->movesMade;
    CM3Item* a = b->CellAt(0, 0)->item.get();
    CM3Item* c = b->CellAt(1, 0)->item.get();
    double ax = a->x;
    b->TrySwap(0, 0, 1, 0);
    EXPECT_TRUE(a->swapMoving);
    EXPECT_FALSE(a->swapAccepted);
    h.Step(10); // 10/64 s: just short of out
    EXPECT_GT(a->x, ax);
    EXPECT_FALSE(a->swapReturning);
    // Twelve frames are 12/64 = 0.1875 s, past the turning point at 1/6 s.
    h.Step(2);
    EXPECT_TRUE(a->swapReturning);
    h.Step(11);
    EXPECT_FALSE(a->swapMoving) << "back after 1/3 s";
    // The comparison is exact: a returned piece must sit on its old coordinate with no rounding
    // left over from the motion.
    EXPECT_DOUBLE_EQ(a->x, ax);
    EXPECT_EQ(b->CellAt(0, 0)->item.get(), a);
    EXPECT_EQ(b->CellAt(1, 0)->item.get(), c);
    EXPECT_EQ(b->movesMade, before);
}

// The swap makes the top row "1112", a line in columns 0 to 2.
TEST(M3Swap, AcceptedSwapExchangesTheCellsAndCountsAMove)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1121", "2212" };
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3Item* a = b->CellAt(2, 0)->item.get();
    CM3Item* c = b->CellAt(3, 0)->item.get();
    b->TrySwap(2, 0, 3, 0);
    // The move is counted when the swap starts, before either piece has arrived.
    EXPECT_EQ(b->movesMade, 1);
    EXPECT_EQ(b->lastSwap[0], 2);
    EXPECT_EQ(b->lastSwap[2], 3);
    h.Step(10);
    EXPECT_EQ(b->CellAt(2, 0)->item.get(), a) << "still moving";
    h.Step(1);
    // Eleven frames are 11/64 = 0.172 s, just past 1/6 s. The cells trade their items at this
    // point, so during the motion CellAt still gives the old occupant.
    EXPECT_EQ(b->CellAt(2, 0)->item.get(), c);
    EXPECT_EQ(c->cellX, 2);
    EXPECT_FALSE(c->swapMoving);
    // The line forms and the player's pieces are marked for removal.
    h.Step(1);
    // The piece may be gone already or still waiting for removal; the null test comes first so
    // that marked is read from a real item.
    EXPECT_TRUE(b->CellAt(0, 0)->item == nullptr || b->CellAt(0, 0)->item->marked);
    EXPECT_EQ(b->samplePlays[M3S_COLLAPSE3A], 1) << "a line of the player's own";
}

TEST(M3Swap, MouseSelectionAndDrag)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1212", "2121", "1212" };
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    double px, py;

    h.Click(1, 1);
    EXPECT_TRUE(b->selection);
    EXPECT_EQ(b->selX, 1);
    h.Click(1, 1);
    EXPECT_FALSE(b->selection) << "the selected cell again deselects";

    // A cell that is no neighbour takes the selection.
    h.Click(0, 0);
    // This cell is three columns and two rows from the selected one, so the click cannot be a
    // swap.
    h.Click(3, 2);
    EXPECT_TRUE(b->selection);
    EXPECT_EQ(b->selX, 3);
    EXPECT_EQ(b->selY, 2);
    // The drag below has to start without a selection, or the press could act as the second click
    // of a swap.
    b->ClearSelection();

    // Dragging 10 pixels does nothing; more swaps towards the drag.
    h.CellCentre(1, 1, &px, &py);
    b->OnMouseDown(px, py);
    b->OnMouseMove(px + 10, py);
    EXPECT_FALSE(b->CellAt(1, 1)->item->swapMoving);
    // Eleven pixels is the first whole distance beyond the limit. The swap makes row 1 "2211",
    // which completes 2, 2, 2 in column 1 and 1, 1, 1 in column 2.
    b->OnMouseMove(px + 11, py);
    EXPECT_TRUE(b->CellAt(1, 1)->item->swapMoving);
    EXPECT_EQ(b->CellAt(1, 1)->item->targetX, 2);
    EXPECT_FALSE(b->selection);
    b->OnMouseUp(px + 11, py);
    // Both lines have to be cleared and refilled before the board can take the next drag.
    h.RunUntilCalm();

    // Down from the bottom row, or left from column 0: nothing.
    h.CellCentre(0, 2, &px, &py);
    b->OnMouseDown(px, py);
    b->OnMouseMove(px, py + 30);
    EXPECT_FALSE(b->CellAt(0, 2)->item->swapMoving);
    // The button is still held, so this continues the same drag from (0, 2), now towards column
    // -1.
    b->OnMouseMove(px - 30, py);
    EXPECT_FALSE(b->CellAt(0, 2)->item->swapMoving);
    EXPECT_FALSE(b->CellAt(1, 2)->item->swapMoving) << "a drag to the left never swaps to the right";
    b->OnMouseUp(px - 30, py);
}

// Pressing on a neighbour of the selected cell records a request, and the release decides. The
// pair is (3, 0) and (2, 0), which would make a line, so the missing swap is due to the release
// point and not to the swap rules.
TEST(M3Swap, ReleaseOnACellThatIsNoNeighbourDoesNotSwap)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1121", "2212" };
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    double px, py, qx, qy;
    h.Click(3, 0);
    h.CellCentre(2, 0, &px, &py);
    h.CellCentre(0, 1, &qx, &qy);
    b->OnMouseDown(px, py); // an allowed neighbour: the swap is requested
    EXPECT_TRUE(b->swapRequested);
    b->OnMouseUp(qx, qy);   // released far away
    EXPECT_FALSE(b->CellAt(0, 1)->item->swapMoving);
    EXPECT_FALSE(b->CellAt(3, 0)->item->swapMoving);
    EXPECT_EQ(b->movesMade, 0);
}

// The same click is made twice, once after a single frame and once when the board is ready, so
// readiness alone explains the different results.
TEST(M3Swap, InputWaitsForTheIntroAndTheFlyIn)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1121", "2212" };
    h.Load(level);
    CM3* b = h.board.get();
    h.Step(1);
    h.Click(2, 0);
    EXPECT_FALSE(b->selection) << "the intro holds the input";
    ASSERT_TRUE(h.RunUntilReady());
    EXPECT_GE(b->samplePlays[M3S_DROP_FIGURES], 1);
    h.Click(2, 0);
    EXPECT_TRUE(b->selection);
}

TEST(M3Swap, WallRefusalAsksForTheWallHintTwiceAtMost)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1W12", "2121" };
    level.legend['W'] = "Item=\"2\" RightWall=\"1\"";
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    // Cell (1, 0) has a wall on its right side, so all four rounds ask for the same refused swap
    // while the count stays at 1.
    for (int i = 0; i < 4; ++i) {
        h.Click(1, 0);
        h.Click(2, 0);
        // Clicking a selected cell deselects it, so each round must begin with nothing selected
        // for its first click to select.
        b->ClearSelection();
    }
    EXPECT_EQ(b->wallHintCount, 1) << "once shown, the profile keeps the hint as seen";
}
