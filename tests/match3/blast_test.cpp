// Blast areas, what a blast does to a cell, wall breaking and the hit
// orders of the explosions.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

namespace {

// The area as the 5 by 5 text it covers, rows top first ('#' in the area).
std::string AreaText(const uint8_t* area)
{
    std::string s;
    for (int dy = -2; dy <= 2; ++dy) {
        // The area is stored column by column while the text is built row by row. The centre is at
        // 2 * 5 + 2 = 12, and its left neighbour at 1 * 5 + 2 = 7.
        for (int dx = -2; dx <= 2; ++dx)
            s += area[(dx + 2) * 5 + (dy + 2)] ? '#' : '.';
        // Slashes go only between rows, so the text has 25 marks and 4 slashes.
        if (dy < 2)
            s += '/';
    }
    return s;
}

} // namespace

TEST(M3Blast, ShapesAsATable)
{
    // Expected areas against walls, gaps and items. Whatever closes the way to a direct neighbour
    // takes away that whole side, diagonals included. A stone is itself hit and only hides the
    // cell behind it. From the Box cases, 1 shields the right side, 2 the top, 3 the left and 4
    // the bottom; a shield facing the blast acts like a wall, and one facing away like a stone.
    struct Case {
        const char* what;
        std::vector<std::string> rows; // 5 by 5 round the centre (2, 2)
        std::map<char, std::string> legend;
        bool bomb;
        int pattern;
        // An empty text marks the corner case, which has its own centre and expected area in the
        // loop.
        const char* area;
    } cases[] = {
        { "bonus plus", { "11111", "11111", "11111", "11111", "11111" }, {}, false, 1,
          "...../..#../.###./..#../....." },
        { "bonus diamond", { "11111", "11111", "11111", "11111", "11111" }, {}, false, 2,
          "..#../.###./#####/.###./..#.." },
        { "bomb patterns are both the plus", { "11111", "11111", "11111", "11111", "11111" }, {}, true, 2,
          "...../..#../.###./..#../....." },
        { "a wall on the centre's right edge", { "11111", "11111", "11W11", "11111", "11111" },
          { { 'W', "Item=\"1\" RightWall=\"1\"" } }, false, 2, "..#../.##../###../.##../..#.." },
        { "a wall on the right edge above the centre", { "11111", "11W11", "11111", "11111", "11111" },
          { { 'W', "Item=\"1\" RightWall=\"1\"" } }, false, 2, "..#../.##../#####/.###./..#.." },
        { "a wall under the centre", { "11111", "11111", "11W11", "11111", "11111" },
          { { 'W', "Item=\"1\" BottomStones=\"1\"" } }, false, 2, "..#../.###./#####/...../....." },
        { "a missing left neighbour", { "11111", "11111", "1.111", "11111", "11111" }, {}, false, 2,
          "..#../..##./..###/..##./..#.." },
        { "a stone on the left", { "11111", "11111", "1S111", "11111", "11111" }, { { 'S', "Stone=\"1\"" } }, false,
          2, "..#../.###./.####/.###./..#.." },
        { "a stone on the left, bomb rule", { "11111", "11111", "1S111", "11111", "11111" },
          { { 'S', "Stone=\"1\"" } }, true, 1, "...../..#../.###./..#../....." },
        { "a shield facing the blast on the left", { "11111", "11111", "1X111", "11111", "11111" },
          { { 'X', "Box=\"1\"" } }, false, 2, "..#../..##./..###/..##./..#.." },
        { "a shield facing away on the left", { "11111", "11111", "1X111", "11111", "11111" },
          { { 'X', "Box=\"3\"" } }, false, 2, "..#../.###./.####/.###./..#.." },
        { "a shield facing the blast on the right", { "11111", "11111", "111X1", "11111", "11111" },
          { { 'X', "Box=\"3\"" } }, false, 2, "..#../.##../###../.##../..#.." },
        { "a shield facing the blast below", { "11111", "11111", "11111", "11X11", "11111" },
          { { 'X', "Box=\"2\"" } }, false, 2, "..#../.###./#####/...../....." },
        { "a shield facing the blast above", { "11111", "11X11", "11111", "11111", "11111" },
          { { 'X', "Box=\"4\"" } }, false, 2, "...../...../#####/.###./..#.." },
        { "at the corner of the board", { "11111", "11111", "11111", "11111", "11111" }, {}, false, 2, "" },
    };
    for (const Case& k : cases) {
        // A new board for each case, so no wall or item is carried over.
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        level.legend = k.legend;
        h.Load(level);
        // Not initialised, so the comparison holds only if ShapeBlast writes all 25 entries,
        // including those outside the blast.
        uint8_t area[25];
        if (std::string(k.area).empty()) {
            // With the centre at (0, 0), the cells to the left and above are off the board and
            // drop out of the diamond.
            h.board->ShapeBlast(false, 2, 0, 0, area);
            EXPECT_EQ(AreaText(area), "...../...../..###/..##./..#..") << k.what;
            continue;
        }
        h.board->ShapeBlast(k.bomb, k.pattern, 2, 2, area);
        EXPECT_EQ(AreaText(area), k.area) << k.what;
    }
}

TEST(M3Blast, AreaEffectByItem)
{
    // The two flags are independent. A chained piece takes the wave but stays, and an immune item
    // gets neither.
    struct Case {
        const char* what;
        const char* attrs;
        bool marked;    // the item is marked for removal
        bool wave;      // the cell becomes a blast target
    } cases[] = {
        { "a piece", "Item=\"1\"", true, true },
        { "a chained piece loses its chain", "Item=\"1\" Chain=\"1\"", false, true },
        { "a stone", "Stone=\"1\"", true, true },
        { "a leaf", "Bricks=\"1\"", true, true },
        { "a box", "Box=\"2\"", true, true },
        { "a gold coin is taken", "Coin=\"1\"", true, true },
        { "a dusty coin is taken", "Coin=\"2\"", true, true },
        { "a stoned coin is freed", "Coin=\"5\"", false, true },
        { "a locked coin is immune", "Coin=\"3\"", false, false },
        { "a gold shape is immune", "Coin=\"4\"", false, false },
        { "a frozen coin is immune", "Coin=\"6\"", false, false },
        { "a half lets the wave pass", "Coin=\"7\"", false, true },
        { "a bonus stays", "Bonus=\"2\"", false, true },
        { "a key is immune", "Key=\"1\"", false, false },
        { "a drop is immune", "Kaplja=\"1\"", false, false },
        { "a bottle is immune", "Bottle=\"1\"", false, false },
        { "a cannon is immune", "Cannon=\"1\"", false, false },
        { "a fire source is immune", "FireSource=\"1\"", false, false },
        { "a bomb from another blast", "BombBombButton=\"1\"", false, false },
        { "an empty cell", "", false, true },
        { "a piece under fog", "Item=\"1\" Fog=\"1\"", false, true },
        { "a piece with a beetle", "Item=\"1\" Zhuk=\"3\"", false, true },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        // The case's cell is at (1, 0), directly above the blast centre (1, 1) used below.
        level.rows = { "1A1", "232" };
        level.legend['A'] = k.attrs;
        h.Load(level);
        CM3* b = h.board.get();
        CM3Cell* c = b->CellAt(1, 0);
        c->clock = 1.0;
        // Read before the blast, so the beetle case can check for a loss of exactly one life.
        int lives = c->zhuk.lives;
        // The arguments are the centre, the time at which the wave ends, and whether the blast is
        // quiet.
        c->AreaEffect(1, 1, 1.2, false);
        // The empty cell has no item, so the pointer is tested before its mark.
        EXPECT_EQ(c->item && c->item->marked, k.marked) << k.what;
        EXPECT_EQ(c->blastTarget != 0, k.wave) << k.what;
        if (c->item && c->item->marked) {
            EXPECT_EQ(c->item->removalReason, 'B') << k.what;
        }
        if (k.wave) {
            EXPECT_NEAR(c->waveDelay, 0.1, 1e-9) << k.what << ": one cell from the centre";
            EXPECT_DOUBLE_EQ(c->waveEnd, 1.2) << k.what;
        }
        std::string what = k.what;
        // The extra checks are chosen by words in the description. Rewording a case can switch its
        // check off without a failure.
        if (what.find("chain") != std::string::npos) {
            EXPECT_FALSE(c->item->chained);
            EXPECT_EQ(b->samplePlays[M3S_CHAIN_CLEAR], 1);
        }
        if (what.find("stoned") != std::string::npos) {
            // A stoned coin is not removed: the blast sets its unlock flag and leaves it in the
            // cell.
            EXPECT_TRUE(static_cast<CM3CoinItem*>(c->item.get())->unlock);
        }
        if (what.find("fog") != std::string::npos) {
            EXPECT_TRUE(c->fogClearRequest);
        }
        if (what.find("beetle") != std::string::npos) {
            EXPECT_EQ(c->zhuk.lives, lives - 1);
        }
    }
}

TEST(M3Blast, AreaEffectOnSpecialCells)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1I1", "2L2", "3B3" };
    level.legend['I'] = "Item=\"1\"";
    level.legend['L'] = "Item=\"2\"";
    level.legend['B'] = "Bonus=\"6\"";
    h.Load(level);
    CM3* b = h.board.get();
    // Places without a cell hold null in this list.
    for (const auto& c : b->cells)
        if (c)
            c->clock = 1.0;

    CM3Cell* iced = b->CellAt(1, 0);
    iced->ice = 1;
    // A centre of (-1, -1) stands for no centre, so there is no distance to work a delay from.
    iced->AreaEffect(-1, -1, 0.001, false);
    EXPECT_TRUE(iced->iceHit) << "the ice breaks, the piece stays";
    EXPECT_FALSE(iced->item->marked);
    EXPECT_EQ(iced->waveDelay, 0.0) << "a blast without a centre has no delay";

    CM3Cell* locked = b->CellAt(1, 1);
    locked->toggleBlocked = 1;
    // The blocked cell takes neither mark nor wave, although the same blast would mark a plain
    // piece.
    locked->AreaEffect(1, 2, 1.0, false);
    EXPECT_FALSE(locked->blastTarget) << "a blocked cell is untouched";
    EXPECT_FALSE(locked->item->marked);

    CM3Cell* bomb = b->CellAt(1, 2);
    // The blast is quiet and centred elsewhere. The static bomb is activated instead of marked,
    // and the wave ends at 1.0 + 0.5.
    bomb->AreaEffect(0, 0, 1.0, true);
    auto* staticBomb = AsBonus(bomb->item.get());
    EXPECT_TRUE(staticBomb->activated) << "a static bomb fires";
    EXPECT_FALSE(staticBomb->marked);
    EXPECT_DOUBLE_EQ(bomb->waveEnd, 1.5) << "a quiet blast's wave lasts half a second more";
    EXPECT_FALSE(bomb->explosion[0]) << "quiet: no explosion effects";

    // The centre: a bonus there is spent, and the blast starts its effects.
    auto centreBonus = std::make_unique<CM3BonusItem>();
    centreBonus->SetKind(M3_BONUS_DYNAMITE, 1);
    CM3Cell* centre = b->CellAt(0, 0);
    centre->item = std::move(centreBonus);
    // Away from the centre a bonus stays, but here the cell is the centre itself, so the bonus is
    // marked and the explosion effects start.
    centre->AreaEffect(0, 0, 1.0, false);
    EXPECT_TRUE(centre->item->marked);
    // At distance zero the delay is tiny but not zero, which differs from the exact 0.0 of a blast
    // without a centre.
    EXPECT_NEAR(centre->waveDelay, 0.00001, 1e-12);
    EXPECT_TRUE(centre->explosion[0]);
    EXPECT_TRUE(centre->explosion[1]);

    // An incoming item in a blasted cell is removed with it; the selection
    // on that cell is dropped.
    CM3Cell* falling = b->CellAt(2, 1);
    // Sets up an item on its way from (2, 0) down to (2, 1), the cell about to be hit.
    falling->incoming = M3_MakeItem(M3_ITEM_STANDART);
    falling->incoming->cellX = 2;
    falling->incoming->cellY = 0;
    falling->incoming->targetX = 2;
    falling->incoming->targetY = 1;
    // The selection is on the same cell, so it would point at a blasted place if it were kept.
    b->selection = 1;
    b->selX = 2;
    b->selY = 1;
    falling->AreaEffect(1, 1, 1.0, false);
    EXPECT_EQ(falling->incoming, nullptr);
    EXPECT_FALSE(b->selection);
}

TEST(M3Blast, TwoBlastsWithinAShortTimeActOnce)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1B1", "232" };
    level.legend['B'] = "Stone=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    CM3Cell* c = b->CellAt(1, 0);
    c->clock = 1.0;
    c->AreaEffect(1, 1, 1.0, false);
    EXPECT_TRUE(c->item->marked);
    // Cleared by hand, so a new mark can only come from the next blast.
    c->item->marked = 0;
    h.Step(3); // 0.047 s
    c->AreaEffect(1, 1, 1.0, false);
    EXPECT_FALSE(c->item->marked) << "within 0.05 s the second blast does nothing";
    // A fourth step brings the gap to about 0.063 s, past the limit of 0.05 s, and the blast acts
    // again.
    h.Step(1);
    c->AreaEffect(1, 1, 1.0, false);
    EXPECT_TRUE(c->item->marked);
}

TEST(M3Blast, BreakingWalls)
{
    M3Harness h;
    M3Level level;
    // Walls belong to the right and bottom edges of a cell, so the left and top edges of (1, 1)
    // are stored in its neighbours.
    level.rows = { "SBP", "1N2", "3_3" };
    level.legend['S'] = "Item=\"1\" RightStones=\"1\" BottomBoards=\"1\"";
    level.legend['B'] = "Item=\"2\" BottomStones=\"1\"";
    level.legend['P'] = "Item=\"1\" BottomWall=\"1\"";
    level.legend['N'] = "Item=\"3\" RightBoards=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    // Two walls touch this cell: the boards on its own right and the stones under the cell above.
    // Each gives one piece of debris, which makes 2.
    b->BreakCell(1, 1);
    EXPECT_TRUE(b->CellAt(1, 1)->hitMark);
    EXPECT_EQ(b->CellAt(1, 1)->rightWall.fade, 1.0) << "its own right edge";
    EXPECT_EQ(b->CellAt(1, 0)->bottomWall.fade, 1.0) << "the edge above it";
    EXPECT_EQ(b->debris.size(), 2u);
    b->BreakCell(1, 1);
    EXPECT_EQ(b->debris.size(), 2u) << "a wall breaks once";
    // The stones under this cell were broken by the first call, so only the left neighbour's right
    // wall is new and the debris goes from 2 to 3.
    b->BreakCell(1, 0);
    EXPECT_EQ(b->CellAt(0, 0)->rightWall.fade, 1.0) << "the left neighbour's right edge";
    EXPECT_EQ(b->debris.size(), 3u);
    b->BreakCell(2, 0);
    EXPECT_EQ(b->CellAt(2, 0)->bottomWall.fade, 0.0) << "a plain wall never breaks";
    // Positions off the board are accepted and change nothing.
    b->BreakCell(-1, 0);
    b->BreakCell(0, -1);
    EXPECT_EQ(b->debris.size(), 3u);
}

TEST(M3Blast, HitOrdersAcceptHitCellsWithoutItems)
{
    M3Harness h;
    M3Level level;
    // A dot leaves a gap with no cell and an underscore gives a cell with no item, so the full
    // mask below also marks places where there is nothing to hit.
    level.rows = { "1_..", "_Z_B", "C_K_" };
    level.legend['Z'] = "Zhuk=\"5\"";
    level.legend['B'] = "Bonus=\"6\"";
    level.legend['C'] = "Coin=\"1\"";
    level.legend['K'] = "Key=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    CM3HitMask all;
    // Marks each entry of the mask, so the four rules have to check for a missing cell or item
    // before using it.
    for (uint8_t& v : all.hit)
        v = 1;
    b->RunBonusBlastHits(all);
    b->RunBottleBurstHits(all);
    b->RunBombHits(all);
    b->RunStarStrikeHits(all);
    // Gives the beetle time to finish appearing and fall asleep, the state that the wake-up check
    // starts from.
    h.Step(70);
    ASSERT_EQ(b->CellAt(1, 1)->zhuk.state, 2) << "asleep after appearing";
    // Nothing is hit now, so the change from state 2 to 3 comes from running the rule and not from
    // a hit. The beetle also turns from kind 5 into kind 1.
    g_m3HitMask.Clear();
    b->RunBombHits(g_m3HitMask);
    EXPECT_EQ(b->CellAt(1, 1)->zhuk.state, 3) << "a beetle of kind 5 wakes whenever the rule runs";
    EXPECT_EQ(b->CellAt(1, 1)->zhuk.kind, 1);
}
