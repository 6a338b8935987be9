// The factory: items from cell attributes, the start re-roll, the choice
// of a new piece's kind.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/bottle.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "match3/items/stump.h"
#include "support/m3_harness.h"

// Nearly every row gives one cell two attributes and expects the stronger to win. The rows form a
// chain: Stump beats Kaplja, the next row has Kaplja beat BombBombButton, and so on down to
// Bottle, so together they pin the whole order. A new item type needs a row against its neighbour
// on each side. The last row holds attributes that make no item at all.
TEST(M3Factory, OneItemByTheFirstRuleThatApplies)
{
    struct Case {
        const char* attrs;
        int type;
    } cases[] = {
        { "Item=\"2\" Coin=\"1\"", M3_ITEM_STANDART },
        { "AnyItem=\"1\" Coin=\"1\"", M3_ITEM_STANDART },
        { "Coin=\"1\" Box=\"1\"", M3_ITEM_COIN },
        { "Box=\"1\" Key=\"1\"", M3_ITEM_BOX },
        { "Box=\"2\" MovingObject=\"1\"", M3_ITEM_BOX },
        { "MovingObject=\"1\" ToggleButton=\"1\"", M3_ITEM_MOVING_OBJECT },
        { "ToggleButton=\"1\" Cannon=\"2\"", M3_ITEM_TOGGLE },
        { "Cannon=\"1\" Key=\"1\"", M3_ITEM_CANNON },
        { "Key=\"1\" Stone=\"1\"", M3_ITEM_KEY },
        { "Stone=\"1\" BombButtonItem=\"1\"", M3_ITEM_STONE },
        { "BombButtonItem=\"2\" Bonus=\"1\"", M3_ITEM_BOMB_BUTTON },
        { "Bonus=\"1\" Bricks=\"1\"", M3_ITEM_BONUS },
        { "Bricks=\"1\" Stump=\"2\"", M3_ITEM_LEAF },
        { "Stump=\"2\" Kaplja=\"1\"", M3_ITEM_STUMP },
        { "Kaplja=\"1\" BombBombButton=\"1\"", M3_ITEM_KAPLJA },
        { "BombBombButton=\"1\" FireSource=\"1\"", M3_ITEM_BOMB },
        { "FireSource=\"2\" Trunk=\"1\"", M3_ITEM_FIRE_SOURCE },
        { "Trunk=\"1\" Bottle=\"1\"", M3_ITEM_TRUNK },
        { "Bottle=\"1\"", M3_ITEM_BOTTLE },
        { "Tiles=\"1\" Frozen=\"1\" Chain=\"1\"", M3_ITEM_NONE },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "A" };
        level.legend['A'] = k.attrs;
        h.Load(level);
        EXPECT_EQ(h.TypeAt(0, 0), k.type) << k.attrs;
        // The cell of the last row has no item to ask for its position.
        if (k.type != M3_ITEM_NONE) {
            const CM3Item* it = h.board->CellAt(0, 0)->item.get();
            EXPECT_EQ(it->cellX, 0);
            EXPECT_EQ(it->cellY, 0);
        }
    }
    M3Harness h;
    M3Level level;
    level.rows = { "A" };
    // The attribute counts kinds from 1 and the piece's colour from 0, so Item 2 must give colour
    // 1.
    level.legend['A'] = "Item=\"2\" Coin=\"1\"";
    h.Load(level);
    EXPECT_EQ(h.ColourAt(0, 0), 1);
}

// One board carries a cell of each sort, and the checks then go through it cell by cell. The
// letters in the rows are keys into the legend, so moving a letter means changing the coordinates
// below.
TEST(M3Factory, ItemDataAndLayers)
{
    M3Harness h;
    M3Level level;
    level.rows = { "BCDE",
                   "BFGH",
                   "IJK?" };
    // Both B cells stand in column 0, one above the other, with the same attribute. Only the upper
    // one may be marked as the top.
    level.legend['B'] = "Bottle=\"1\"";
    level.legend['C'] = "Coin=\"7\"";
    level.legend['D'] = "Coin=\"8\"";
    level.legend['E'] = "Coin=\"1\" Frozen=\"1\"";
    level.legend['F'] = "Stump=\"2\" NeededItem=\"3\" Count=\"5\" NeededCompleteStumpX=\"4\"";
    level.legend['G'] = "Item=\"1\" Chain=\"1\" IgnoreInitialAnalysis=\"1\"";
    level.legend['H'] = "Zhuk=\"3\" Item=\"2\" Fog=\"1\"";
    level.legend['I'] = "Item=\"1\" BombButton=\"1\"";
    level.legend['J'] = "Stone=\"2\"";
    level.legend['K'] = "Item=\"2\" ForceTileGeneration=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();

    auto* top = static_cast<CM3BottleItem*>(b->CellAt(0, 0)->item.get());
    auto* lower = static_cast<CM3BottleItem*>(b->CellAt(0, 1)->item.get());
    EXPECT_TRUE(top->top);
    EXPECT_FALSE(lower->top);
    EXPECT_EQ(CoinValue(b->CellAt(1, 0)->item.get()), 7);
    // Halves: the left counts to collect, the right counts as placed only
    // with the left; whole coins count both.
    EXPECT_EQ(b->coinsToCollect, 1);
    // The two halves, 7 and 8, make one placed coin and the whole coin at (3, 0) makes the other.
    EXPECT_EQ(b->coinsPlaced, 2);
    EXPECT_TRUE(b->CellAt(3, 0)->frozen);

    auto* stump = static_cast<CM3StumpItem*>(b->CellAt(1, 1)->item.get());
    EXPECT_EQ(stump->state, 2);
    EXPECT_EQ(stump->kind, 3);
    EXPECT_EQ(stump->needed, 5);
    // Nothing is gathered yet, so what remains equals the Count of 5.
    EXPECT_EQ(stump->remaining, 5);
    EXPECT_EQ(stump->predecessorX, 4);
    // The legend gives only the X of the preceding stump, so Y must stay at -1 while X becomes 4.
    EXPECT_EQ(stump->predecessorY, -1);

    const CM3Item* chained = b->CellAt(2, 1)->item.get();
    EXPECT_TRUE(chained->chained);
    EXPECT_TRUE(chained->noInitialMatch);
    EXPECT_DOUBLE_EQ(b->initialAnalysisPause, 0.4);

    const CM3Cell* h3 = b->CellAt(3, 1);
    EXPECT_EQ(h3->zhuk.state, 1);
    EXPECT_EQ(h3->zhuk.lives, 4);
    EXPECT_TRUE(h3->HasZhuk());
    EXPECT_TRUE(h3->IsFogged());

    EXPECT_TRUE(b->CellAt(0, 2)->bombButton);
    EXPECT_EQ(b->CellAt(0, 2)->bombButtonKind, 1);
    // K stands at (2, 2), so the mark must land on the chained piece at (2, 1) and not on K
    // itself.
    EXPECT_TRUE(b->CellAt(2, 1)->item->generator) << "ForceTileGeneration marks the item above";

    // Pieces fly in from off the screen.
    const auto* piece = AsStandart(b->CellAt(0, 2)->item.get());
    // The checks below read through this pointer, so a null has to end the test here.
    ASSERT_NE(piece, nullptr);
    EXPECT_TRUE(piece->flyIn);
    EXPECT_NE(piece->flyInCurve, nullptr);
    EXPECT_TRUE(b->notReady);
}

// Loads the same board from 200 seeds, with holes and four fixed pieces among the random ones.
// Each start must hold no ready line and offer at least one move, and the fixed pieces must
// survive the re-roll.
TEST(M3Factory, RerollGivesNoLineAndAMove)
{
    M3Level level;
    level.kinds = { "fig_a", "fig_b", "fig_c", "fig_d" };
    level.rows = { "????????",
                   "?1????2?",
                   "???.????",
                   "??3?????",
                   "????????",
                   "?.????4?" };
    std::string first;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        M3Harness h(seed);
        h.Load(level);
        CM3* b = h.board.get();
        CM3Item* grid[M3_CELLS];
        b->CopyItemGrid(grid);
        // Only the number of matches matters here, so no mask is passed to receive their cells.
        EXPECT_EQ(b->FindMatches(grid, nullptr), 0) << "seed " << seed;
        EXPECT_GE(b->CountPossibleMoves(), 1) << "seed " << seed;
        EXPECT_EQ(h.ColourAt(1, 1), 0) << "fixed cells keep their colour";
        EXPECT_EQ(h.ColourAt(6, 1), 1);
        EXPECT_EQ(h.ColourAt(2, 3), 2);
        EXPECT_EQ(h.ColourAt(6, 5), 3);
        std::string colours;
        // Writes the board row by row as one letter a cell, so that two boards compare as strings.
        // The added 1 keeps a colour of -1 printable: -1 gives 'a', 0 gives 'b'.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                colours += char('a' + h.ColourAt(x, y) + 1);
        if (seed == 1)
            first = colours;
    }
    // A new harness with seed 1 must repeat the string kept from the first pass. The letters have
    // to be built in the same order as above.
    M3Harness again(1);
    again.Load(level);
    std::string colours;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            colours += char('a' + again.ColourAt(x, y) + 1);
    EXPECT_EQ(colours, first) << "the same seed gives the same board";
}

TEST(M3Factory, BoardWithoutMovesStartsWithTheLastArrangement)
{
    // Two kinds on a strip of three: no round can give a move.
    M3Harness h;
    // Whichever kind the third cell gets, the strip holds at most two pieces alike, and a line
    // needs three. Loading must still come to an end and leave a piece in that cell.
    M3Level level;
    level.kinds = { "fig_a", "fig_b" };
    level.rows = { "12?" };
    h.Load(level);
    EXPECT_EQ(h.TypeAt(2, 0), M3_ITEM_STANDART);
    EXPECT_EQ(h.board->CountPossibleMoves(), 0);
}

// Draws 500 times for each column. With two kinds, a kind drawn twice must be followed by the
// other, so even the favoured kind can take only about two draws in three, some 334 of 500.
TEST(M3Factory, PickRandomKindNeverDrawsAKindThreeTimesInARow)
{
    M3Harness h;
    M3Level level;
    level.kinds = { "fig_a", "fig_b" };
    level.kindAttrs[0] = "chance=\"20\"";
    level.rows = { "1" };
    h.Load(level);
    CM3* b = h.board.get();
    for (int column = 0; column < M3_COLUMNS; ++column) {
        // The run is counted afresh for each column. Draws 0, 0, 1 give runs of 1, 2, 1, and a
        // third 0 would give 3 and fail.
        int last = -1, run = 0, draws[2] = {};
        for (int i = 0; i < 500; ++i) {
            int k = b->PickRandomKind(column);
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 2);
            ++draws[k];
            run = k == last ? run + 1 : 1;
            last = k;
            ASSERT_LE(run, 2) << "column " << column << " draw " << i;
        }
        EXPECT_GT(draws[0], draws[1]) << "the chances still weigh the draw";
    }
}

// In these tables the rule against three in a row cannot be kept, or there is nothing to weigh.
// The draw must still return, and must return 0 each time, even with an empty kind table or with
// kind 0 as the only one that has a chance.
TEST(M3Factory, PickRandomKindIsBounded)
{
    struct Case {
        const char* what;
        std::vector<std::string> kinds;
        std::map<int, std::string> attrs;
    } cases[] = {
        { "no kinds", {}, {} },
        { "one kind", { "fig_a" }, {} },
        { "all chances 0", { "fig_a", "fig_b" }, { { 0, "chance=\"0\"" }, { 1, "chance=\"0\"" } } },
        { "one usable kind", { "fig_a", "fig_b" }, { { 1, "chance=\"0\"" } } },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.kinds = k.kinds;
        level.kindAttrs = k.attrs;
        level.rows = { "_" };
        h.Load(level);
        for (int i = 0; i < 100; ++i) {
            int kind = h.board->PickRandomKind(3);
            EXPECT_EQ(kind, 0) << k.what;
        }
    }
}

// With three kinds the valid colours are 0 to 2, and both 9 and -3 fall outside. The replacement
// is random, so only its range is checked, along with that of the ordinary random cells.
TEST(M3Factory, ColourOutsideTheKindTableIsDrawnAtRandom)
{
    M3Harness h;
    M3Level level;
    level.kinds = { "fig_a", "fig_b", "fig_c" };
    level.rows = { "A?B?" };
    level.legend['A'] = "Item=\"9\"";
    level.legend['B'] = "Item=\"-3\"";
    h.Load(level);
    for (int x = 0; x < 4; ++x) {
        EXPECT_GE(h.ColourAt(x, 0), 0) << x;
        EXPECT_LT(h.ColourAt(x, 0), 3) << x;
    }
}
