// The line finder and the count of possible moves.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

namespace {

// Checks the line finder and the count of possible moves on small boards, read just as loaded,
// with no frame run that could clear or refill them. Lines copies the board's items into a flat
// grid and hands it to FindMatches, which returns the number of lines and, if given a mask, marks
// their cells. The finder also looks at the board itself, at walls, items about to land and the
// stop flag, so the tests change those between calls.
int Lines(M3Harness& h, CM3HitMask* mask = nullptr)
{
    CM3Item* grid[M3_CELLS];
    h.board->CopyItemGrid(grid);
    return h.board->FindMatches(grid, mask);
}

} // namespace

// A run of n pieces counts n - 2 lines, so five in a row count 3, and runs across and down are
// added up. In the rows, an underscore is a cell without an item and a dot is no cell at all.
TEST(M3Match, LinesAsATable)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::string> legend;
        int lines;
        int marked;
        // Only the two arrow cases name their own kinds, which makes the digit 1 in their rows an
        // arrow.
        std::vector<std::string> kinds = { "fig_a", "fig_b", "fig_c" };
    } cases[] = {
        { "three in a row", { "111" }, {}, 1, 3 },
        { "four in a row count 2", { "1111" }, {}, 2, 4 },
        { "five in a row count 3", { "11111" }, {}, 3, 5 },
        { "three down", { "1", "1", "1" }, {}, 1, 3 },
        { "an L of five counts 2", { "111", "1__", "1__" }, {}, 2, 5 },
        { "a cross counts each line", { "_1_", "111", "_1_" }, {}, 2, 5 },
        { "two colours", { "112", "221" }, {}, 0, 0 },
        { "a hole breaks the row", { "11.1" }, {}, 0, 0 },
        { "wall inside the row", { "1W1" }, { { 'W', "Item=\"1\" RightWall=\"1\"" } }, 0, 0 },
        { "wall after the row", { "11W2" }, { { 'W', "Item=\"1\" RightStones=\"1\"" } }, 1, 3 },
        { "wall inside the column", { "1", "W", "1" }, { { 'W', "Item=\"1\" BottomBoards=\"1\"" } }, 0, 0 },
        { "a chained piece still matches", { "1C1" }, { { 'C', "Item=\"1\" Chain=\"1\"" } }, 1, 3 },
        { "the initial-analysis mark", { "1I1" }, { { 'I', "Item=\"1\" IgnoreInitialAnalysis=\"1\"" } }, 0, 0 },
        { "a fogged piece", { "1F1" }, { { 'F', "Item=\"1\" Fog=\"1\"" } }, 0, 0 },
        { "a piece under a beetle", { "1Z1" }, { { 'Z', "Item=\"1\" Zhuk=\"1\"" } }, 0, 0 },
        { "arrows make no column", { "1", "1", "1" }, {}, 0, 0, { "fig_arrow", "fig_b" } },
        { "arrows make rows", { "111" }, {}, 1, 3, { "fig_arrow", "fig_b" } },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.kinds = k.kinds;
        level.rows = k.rows;
        level.legend = k.legend;
        h.Load(level);
        CM3HitMask mask;
        EXPECT_EQ(Lines(h, &mask), k.lines) << k.what;
        int marked = 0;
        // Adds up marked cells, not line lengths. The L has two runs of three that share a corner,
        // so it marks 5 cells and not 6.
        for (uint8_t m : mask.hit)
            marked += m;
        EXPECT_EQ(marked, k.marked) << k.what;
    }
}

TEST(M3Match, AnItemAboutToLandNextToALineHoldsEveryLineBack)
{
    // (0, 0) receives an item; below it there is nowhere to go.
    {
        M3Harness h;
        M3Level level;
        level.rows = { "_111", "...2", "2212" };
        h.Load(level);
        EXPECT_EQ(Lines(h), 1);
        // The item is on its way into (0, 0) while the cell itself is still empty. Landing there
        // could make the three a four, so no line is reported yet.
        h.board->CellAt(0, 0)->incoming = M3_MakeItem(M3_ITEM_STANDART);
        EXPECT_EQ(Lines(h), 0) << "the landing piece may lengthen the line";
    }
    // With an empty cell below, the item falls on: the line is found.
    {
        M3Harness h;
        M3Level level;
        level.rows = { "_111", "_..2", "2212" };
        h.Load(level);
        h.board->CellAt(0, 0)->incoming = M3_MakeItem(M3_ITEM_STANDART);
        EXPECT_EQ(Lines(h), 1);
    }
    // A wall under it holds it where it lands.
    {
        M3Harness h;
        M3Level level;
        level.rows = { "W111", "_..2", "2212" };
        level.legend['W'] = "BottomWall=\"1\"";
        h.Load(level);
        h.board->CellAt(0, 0)->incoming = M3_MakeItem(M3_ITEM_STANDART);
        EXPECT_EQ(Lines(h), 0);
    }
    // Above a column: the item cannot go straight on, only diagonally.
    {
        M3Harness h;
        M3Level level;
        // The waiting item at (0, 0) stands above three 1s in column 0. The only way on is
        // diagonally to (1, 1), which a piece blocks at first.
        level.rows = { "_2", "12", "1.", "1." };
        h.Load(level);
        h.board->CellAt(0, 0)->incoming = M3_MakeItem(M3_ITEM_STANDART);
        EXPECT_EQ(Lines(h), 0);
        h.board->CellAt(1, 1)->item.reset(); // now it can slip down to the right
        EXPECT_EQ(Lines(h), 1);
    }
}

TEST(M3Match, NoLinesOnceMatchingHasStopped)
{
    M3Harness h;
    M3Level level;
    level.rows = { "111" };
    h.Load(level);
    // The same row counts one line in the table above, so the 0 comes from this flag alone.
    h.board->matchingStopped = 1;
    EXPECT_EQ(Lines(h), 0);
}

// A swap counts when it makes a line: in 1121 the last two pieces change places and give 1112.
// Walls and chains forbid the swap itself. A movable bonus counts without any line, here by moving
// into the empty cell beside it.
TEST(M3Match, PossibleMoves)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::map<char, std::string> legend;
        int moves;
    } cases[] = {
        { "one swap makes a row", { "1121" }, {}, 1 },
        { "none", { "1212" }, {}, 0 },
        { "a swap down", { "112", "__1" }, {}, 1 },
        { "a wall refuses the swap", { "11W1" }, { { 'W', "Item=\"2\" RightWall=\"1\"" } }, 0 },
        { "a movable bonus counts", { "B_" }, { { 'B', "Bonus=\"1\"" } }, 1 },
        { "a star does not", { "B_" }, { { 'B', "Bonus=\"3\"" } }, 0 },
        { "a chained piece is not moved", { "11C1" }, { { 'C', "Item=\"2\" Chain=\"1\"" } }, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        level.legend = k.legend;
        h.Load(level);
        EXPECT_EQ(h.board->CountPossibleMoves(), k.moves) << k.what;
    }
    M3Harness h;
    M3Level level;
    level.rows = { "1121", "2212", "1121" };
    h.Load(level);
    // More than two swaps make a line here, among them the last two pieces of each row, so a
    // result of 2 shows that the count stopped at the number passed in.
    EXPECT_EQ(h.board->CountPossibleMoves(2), 2) << "the count may stop early";
}
