/*
 * Checks the mahjong table's rules without a screen: which tiles are free, how layout text becomes
 * blocks, how symbols are dealt, where tiles are placed, and how free pairs and shades are worked
 * out. Most tests seed the engine's generator, deal a small layout and then read the tiles or
 * change their kinds and states directly. The last test joins the parts: it deals demo, random and
 * stacked layouts under many seeds and replays each deal's plan to an empty table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "minigames/mahjong/mhj_table.h"
#include "minigames/mhj_table_fixture.h"
#include "support/test_support.h"

namespace {

// Gives each test a headless engine and a table of its own. The engine has to exist before a deal,
// because Lay seeds the generator through g_engine. The table is declared after the environment,
// so it is destroyed first.
class MhjTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(env.CreateEngine(), nullptr); }

    // Deals the blocks and puts every tile on the table.
    void Lay(const std::string& blocks, int level = 1)
    {
        // The fixed seed makes a repeated Lay of the same blocks and level start from the same
        // generator state, so a failure can be reproduced.
        g_engine->Random_Seed(7);
        table.DealBlocks(level, MhjBlocks(blocks));
    }
    CMhjTile* T(int x, int y, int h) { return table.At(x, y, h); }

    HeadlessEnv env;
    CMhjTable table;
};

TEST(MhjKinds, TheFirstFourMatchEachOtherEveryOtherOnlyItself)
{
    // The pairs sit around the edge of the group: 3 and 4 must not match although 0 and 3 do, and
    // 5 and 15 show that two kinds above the group match only when equal.
    struct Case {
        int a, b;
        bool match;
    } cases[] = {
        {0, 3, true}, {3, 0, true}, {1, 2, true}, {2, 2, true}, {4, 4, true}, {19, 19, true},
        {4, 5, false}, {3, 4, false}, {0, 4, false}, {5, 15, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMhjTable::KindsMatch(c.a, c.b), c.match) << c.a << " and " << c.b;
}

TEST(MhjKinds, KindCountsByLevel)
{
    // The expected count is 15 + level, held between 16 and 20: level 0 gives 16 rather than 15,
    // level 3 gives 18, and level 200 stays at 20.
    const std::pair<int, int> cases[] = {{0, 16}, {1, 16}, {2, 17}, {3, 18}, {4, 19}, {5, 20}, {7, 20}, {200, 20}};
    for (auto [level, count] : cases)
        EXPECT_EQ(CMhjTable::GetKindCount(level), count) << "level " << level;
}

// ---------------------------------------------------------------------------
// Freedom

TEST_F(MhjTableTest, FreedomRules)
{
    // Coordinates count half tiles, so a tile spans two units each way and a side neighbour stands
    // at x - 2 or x + 2 with y at most one unit off. For 10,10,0 the tile at 8,9,0 therefore
    // touches the left side, while 8,12,0 does not. A cover lies one layer up, less than two units
    // off in both directions: 11,9,1 covers it and 12,10,1 does not. The cases at x 0, x 38 and
    // row 38 keep the neighbour lookup from reading past the grid or into the next row.
    struct Case {
        const char* what;
        const char* blocks;
        int x, y, h;       // the tile asked about
        bool bothSides, covered, left;
    } cases[] = {
        {"alone", "10,10,0", 10, 10, 0, false, false, false},
        {"left and right", "8,10,0 10,10,0 12,10,0", 10, 10, 0, true, false, true},
        {"neighbours a half tile up and down", "8,9,0 10,10,0 12,11,0", 10, 10, 0, true, false, true},
        {"a neighbour a whole tile lower does not box in", "8,12,0 10,10,0 12,10,0", 10, 10, 0, false, false, false},
        {"only the left side", "8,10,0 10,10,0", 10, 10, 0, false, false, true},
        {"only the right side", "10,10,0 12,10,0", 10, 10, 0, false, false, false},
        {"at x 0 the right side is not enough", "0,10,0 2,10,0", 0, 10, 0, false, false, false},
        {"at x 1 likewise", "1,10,0 3,10,0", 1, 10, 0, false, false, false},
        {"x 38: the right side is off the grid, not the next row", "36,10,0 38,10,0 0,11,0 1,11,0", 38, 10, 0,
            false, false, true},
        {"neighbours on another layer do not box in", "8,10,1 10,10,0 12,10,1", 10, 10, 0, false, false, false},
        {"covered from straight above", "10,10,0 10,10,1", 10, 10, 0, false, true, false},
        {"covered by a half-offset tile", "10,10,0 11,9,1", 10, 10, 0, false, true, false},
        {"a tile two units off on the layer above does not cover", "10,10,0 12,10,1", 10, 10, 0, false, false,
            false},
        {"the top layer is never covered", "10,10,1 10,10,0", 10, 10, 1, false, false, false},
        {"row 39 next to row 38 still counts", "8,38,0 10,38,0 12,39,0", 10, 38, 0, true, false, true},
    };
    // Each case deals a fresh table, so no tile of an earlier case can block. The last check ties
    // the parts together: a tile is blocked when it is boxed in or covered.
    for (const Case& c : cases) {
        Lay(c.blocks);
        CMhjTile* t = T(c.x, c.y, c.h);
        ASSERT_NE(t, nullptr) << c.what;
        EXPECT_EQ(t->IsBlockedOnBothSides(), c.bothSides) << c.what;
        EXPECT_EQ(t->IsCovered(), c.covered) << c.what;
        EXPECT_EQ(t->HasLeftNeighbour(), c.left) << c.what;
        EXPECT_EQ(t->IsBlocked(), c.bothSides || c.covered) << c.what;
    }
}

TEST_F(MhjTableTest, OnlyTilesOnTheTableBlockAndAHeldTileIsAlwaysFree)
{
    Lay("8,10,0 10,10,0 12,10,0 10,10,1");
    CMhjTile* middle = T(10, 10, 0);
    EXPECT_TRUE(middle->IsBlockedOnBothSides());
    EXPECT_TRUE(middle->IsCovered());
    // Only the states change here and the tiles stay in their cells, which shows that blocking
    // depends on the state and not just on an occupied cell.
    T(8, 10, 0)->state = MHJ_TILE_REMOVED;
    T(10, 10, 1)->state = MHJ_TILE_HELD;
    EXPECT_FALSE(middle->IsBlockedOnBothSides());
    EXPECT_FALSE(middle->IsCovered());

    // In the slot a tile sits off the grid on layer 100, free whatever lies around its old cell.
    Lay("8,10,0 10,10,0 12,10,0 10,10,1");
    CMhjTile* h = T(10, 10, 0);
    // Leaving the grid empties the cell, so the final lookup finds nothing there although the tile
    // itself still exists.
    table.LeaveGrid(h);
    h->layer = MHJ_LAYER_HELD;
    h->state = MHJ_TILE_HELD;
    EXPECT_FALSE(h->IsBlocked());
    EXPECT_FALSE(h->HasLeftNeighbour());
    EXPECT_EQ(T(10, 10, 0), nullptr);
}

// ---------------------------------------------------------------------------
// The layout file

TEST(MhjLayoutFile, LevelFilterAndElementOrder)
{
    HeadlessEnv env;
    ASSERT_NE(env.CreateEngine(), nullptr);
    // The blocks under common belong to every level and come out in document order, not first:
    // level 3 has its own block before the common one, level 2 after it. The note and other
    // elements must add nothing.
    const std::string text = "<layout level=\"3\"><block x=\"1\" y=\"1\" h=\"0\"/></layout>"
                             "<common><block x=\"2\" y=\"2\" h=\"1\" t=\"5\"/><note/></common>"
                             "<layout level=\"2\"><block x=\"4\" y=\"4\" h=\"0\"/><block x=\"6\" y=\"4\" h=\"0\"/>"
                             "<other x=\"8\" y=\"8\" h=\"0\"/></layout>"
                             "<layout><block x=\"9\" y=\"9\" h=\"0\"/></layout>";
    struct Case {
        int level;
        std::vector<std::pair<int, int>> cells; // x, y in file order
    } cases[] = {
        {2, {{2, 2}, {4, 4}, {6, 4}}},
        {3, {{1, 1}, {2, 2}}},
        {0, {{2, 2}, {9, 9}}}, // a layout without "level" is level 0
        {5, {{2, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<CMhjBlock> blocks;
        ASSERT_TRUE(CMhjTable::ReadLayout(text.data(), text.size(), c.level, &blocks));
        std::vector<std::pair<int, int>> got;
        for (const CMhjBlock& b : blocks)
            got.push_back({b.x, b.y});
        EXPECT_EQ(got, c.cells) << "level " << c.level;
    }
    std::vector<CMhjBlock> blocks;
    // For level 2 the first block is the common one with its layer and symbol, and the second has
    // no t attribute, which reads as -1.
    ASSERT_TRUE(CMhjTable::ReadLayout(text.data(), text.size(), 2, &blocks));
    EXPECT_EQ(blocks[0].h, 1);
    EXPECT_EQ(blocks[0].t, 5);
    EXPECT_EQ(blocks[1].t, -1);
}

TEST(MhjLayoutFile, BadBlocksAreSkipped)
{
    HeadlessEnv env;
    ASSERT_NE(env.CreateEngine(), nullptr);
    // Each refused block breaks one rule, so a lost check shows up as a wrong count. The value
    // 4294967300 is 2^32 + 4 and would pass for column 4 if it were narrowed before the range
    // check.
    std::string text = "<layout level=\"1\">"
                       "<block x=\"0\" y=\"0\" h=\"0\"/>"     // kept
                       "<block y=\"0\" h=\"0\"/>"              // no x
                       "<block x=\"2\" y=\"0\"/>"              // no h
                       "<block x=\"zz\" y=\"0\" h=\"0\"/>"     // x not a number
                       "<block x=\"nan\" y=\"0\" h=\"0\"/>"
                       "<block x=\"1e300\" y=\"0\" h=\"0\"/>"
                       "<block x=\"4abc\" y=\"0\" h=\"0\"/>"   // trailing text
                       "<block x=\"4294967300\" y=\"0\" h=\"0\"/>" // would wrap to 4 in 32 bits
                       "<block x=\"40\" y=\"0\" h=\"0\"/>"     // off the grid
                       "<block x=\"-1\" y=\"0\" h=\"0\"/>"
                       "<block x=\"4\" y=\"40\" h=\"0\"/>"
                       "<block x=\"4\" y=\"0\" h=\"8\"/>"      // no such layer
                       "<block x=\"4\" y=\"0\" h=\"-1\"/>"
                       "<block x=\"0\" y=\"0\" h=\"0\"/>"      // the cell is taken
                       "<block x=\"0\" y=\"0\" h=\"1\"/>"      // kept: another layer
                       "<block x=\"6\" y=\"0\" h=\"0\" t=\"20\"/>" // kept without its symbol
                       "<block x=\"8\" y=\"0\" h=\"0\" t=\"-7\"/>" // likewise
                       "<block x=\"39\" y=\"39\" h=\"7\" t=\"19\"/>" // kept: the far corner
                       "</layout>";
    std::vector<CMhjBlock> blocks;
    ASSERT_TRUE(CMhjTable::ReadLayout(text.data(), text.size(), 1, &blocks));
    // The kept blocks in order are 0,0,0, then 0,0,1, then the ones at x 6 and x 8, then the far
    // corner. A symbol outside 0 to 19 costs a block its symbol but not its place.
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[1].h, 1);
    EXPECT_EQ(blocks[2].t, -1);
    EXPECT_EQ(blocks[3].t, -1);
    EXPECT_EQ(blocks[4].t, 19);

    // Beyond 300 blocks the rest is skipped.
    text = "<layout level=\"1\">";
    // The 320 blocks fill rows 0 to 7 of layer 0 without sharing a cell, so only the limit can
    // drop any. The 300th, with i at 299, lands at x 19, y 7.
    for (int i = 0; i < 320; ++i)
        text += "<block x=\"" + std::to_string(i % 40) + "\" y=\"" + std::to_string(i / 40 % 40) + "\" h=\"" +
                std::to_string(i / 1600) + "\"/>";
    text += "</layout>";
    blocks.clear();
    ASSERT_TRUE(CMhjTable::ReadLayout(text.data(), text.size(), 1, &blocks));
    EXPECT_EQ(blocks.size(), size_t(MHJ_MAX_TILES));

    blocks.clear();
    // The block element is never closed, so the closing layout tag does not match it and parsing
    // fails. Both failures must leave the output list empty.
    const std::string broken = "<layout level=\"1\"><block x=\"1\" y=\"1\" h=\"0\"></layout>";
    EXPECT_FALSE(CMhjTable::ReadLayout(broken.data(), broken.size(), 1, &blocks));
    EXPECT_FALSE(CMhjTable::ReadLayout(nullptr, 0, 1, &blocks));
    EXPECT_TRUE(blocks.empty());
}

TEST_F(MhjTableTest, DealingSkipsBlocksTheReaderWouldHaveRefused)
{
    // Blocks passed straight to the deal have not been through ReadLayout, so the deal must check
    // them itself. The repeated cell, x 40, y -1 and layer 9 fall out, leaving 0,0,0 and 2,0,0.
    std::vector<CMhjBlock> blocks = MhjBlocks("0,0,0 0,0,0 40,0,0 0,-1,0 3,3,9 2,0,0");
    table.DealBlocks(1, blocks);
    EXPECT_EQ(table.tiles.size(), 2u);
    EXPECT_EQ(table.At(0, 0, 0)->state, MHJ_TILE_TABLE);
    EXPECT_EQ(table.At(2, 0, 0)->state, MHJ_TILE_TABLE);
}

// ---------------------------------------------------------------------------
// The deal

// A row of 40 tiles in 4 rows of 10.
std::string FortyTiles()
{
    // Steps of two units make the tiles touch without overlapping, from 0,0 to 18,6 on layer 0.
    std::string s;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c)
            s += std::to_string(2 * c) + "," + std::to_string(2 * r) + ",0 ";
    return s;
}

TEST_F(MhjTableTest, FortyTilesOnLevelOneDealSixteenPairsThenFourMore)
{
    // Forty tiles make 20 pairs. Sixteen of them give each kind one pair, and the other four go to
    // kinds 0 to 3, so those have four tiles and the rest two: 4 * 4 + 12 * 2 = 40.
    Lay(FortyTiles(), 1);
    std::map<int, int> counts;
    for (auto& t : table.tiles)
        counts[t->kind]++;
    ASSERT_EQ(counts.size(), 16u);
    for (auto [kind, n] : counts) {
        EXPECT_GE(kind, 0);
        EXPECT_LE(kind, 15);
        EXPECT_EQ(n, kind <= 3 ? 4 : 2) << "kind " << kind;
    }
}

TEST_F(MhjTableTest, LaterLevelsDealMoreKinds)
{
    // The 20 pairs are just enough for the 20 kinds of level 7. The highest kind is checked
    // besides the count, so that level 2, for example, ends at 16 and does not skip a number.
    for (int level : {2, 3, 4, 7}) {
        Lay(FortyTiles(), level);
        std::set<int> kinds;
        for (auto& t : table.tiles)
            kinds.insert(t->kind);
        EXPECT_EQ(int(kinds.size()), CMhjTable::GetKindCount(level)) << "level " << level;
        EXPECT_EQ(*kinds.rbegin(), CMhjTable::GetKindCount(level) - 1) << "level " << level;
    }
}

TEST_F(MhjTableTest, EveryPairOfThePlanCarriesOneKindAndEveryTileIsInItOnce)
{
    for (int seed = 1; seed <= 20; ++seed) {
        g_engine->Random_Seed(seed);
        // The six extra tiles make 46 on three layers. The one at 5,3,2 covers all four tiles of
        // layer 1, so the plan has to uncover them first.
        table.DealBlocks(5, MhjBlocks(FortyTiles() + " 4,2,1 6,2,1 4,4,1 6,4,1 5,3,2 9,3,2"));
        // A multiset is used so that a tile planned into two pairs counts twice and fails; a plain
        // set would hide it.
        std::multiset<const CMhjTile*> removed;
        std::set<const CMhjTile*> setAside;
        for (const CMhjDealStep& s : table.DealPlan()) {
            if (s.toSlot) {
                // Setting a tile aside does not remove it. It appears again in its pair, so it is
                // kept apart from the removed tiles.
                setAside.insert(s.first);
                continue;
            }
            ASSERT_NE(s.second, nullptr) << "seed " << seed;
            // Equal kinds are demanded here, which is stricter than KindsMatch: 0 with 3 would be
            // playable but is not how a pair is dealt.
            EXPECT_EQ(s.first->kind, s.second->kind) << "seed " << seed;
            removed.insert(s.first);
            removed.insert(s.second);
        }
        EXPECT_EQ(removed.size(), table.tiles.size()) << "seed " << seed;
        for (auto& t : table.tiles) {
            EXPECT_EQ(removed.count(t.get()), 1u) << "seed " << seed;
            EXPECT_EQ(t->state, MHJ_TILE_TABLE);
        }
        EXPECT_FALSE(setAside.empty());
    }
}

TEST_F(MhjTableTest, AnOddCountEndsWithTheLoneTile)
{
    // The counts are 1, 3 and 5. With an odd count one tile has no partner, and the plan marks it
    // by a last step whose second tile is null, which readers of the plan must check before using
    // it.
    for (const char* blocks : {"10,10,0", "10,10,0 12,10,0 14,10,0", "10,10,0 10,10,1 10,10,2 10,10,3 10,10,4"}) {
        Lay(blocks, 1);
        const auto& plan = table.DealPlan();
        ASSERT_FALSE(plan.empty()) << blocks;
        EXPECT_FALSE(plan.back().toSlot) << blocks;
        EXPECT_EQ(plan.back().second, nullptr) << blocks;
        std::set<const CMhjTile*> all;
        for (const CMhjDealStep& s : plan) {
            if (s.toSlot)
                continue;
            all.insert(s.first);
            if (s.second) {
                all.insert(s.second);
                EXPECT_EQ(s.first->kind, s.second->kind) << blocks;
            }
        }
        EXPECT_EQ(all.size(), table.tiles.size()) << blocks;
    }
}

TEST_F(MhjTableTest, AFixedSymbolWinsOverTheDeal)
{
    for (int seed = 1; seed <= 5; ++seed) {
        g_engine->Random_Seed(seed);
        // The fourth number fixes symbol 7 on the first tile. The other tiles keep fixedKind at
        // -1, so a fixed symbol can be told from a dealt one that happens to be 7.
        table.DealBlocks(1, MhjBlocks("2,2,0,7 4,2,0 6,2,0 8,2,0"));
        EXPECT_EQ(table.At(2, 2, 0)->kind, 7);
        EXPECT_EQ(table.At(2, 2, 0)->fixedKind, 7);
        EXPECT_EQ(table.At(4, 2, 0)->fixedKind, -1);
    }
}

TEST_F(MhjTableTest, ScreenPlacesAndDropTimes)
{
    Lay("4,6,0 6,6,0 5,6,1 12,2,2", 3);
    // Extents of the unshifted pictures: x from 4*39 = 156 to 12*39 + 20 + 80 = 568,
    // y from 2*39 - 20 = 58 to 6*39 + 80 = 314.
    EXPECT_EQ(table.minX, 4);
    EXPECT_EQ(table.maxX, 12);
    EXPECT_EQ(table.minY, 2);
    EXPECT_EQ(table.maxY, 6);
    EXPECT_EQ(table.maxLayer, 2);
    // The middle of the extents is moved to 683 across, less 20, and to 320 down, giving offX 301
    // and offY 134. The tile 12,2,2 then stands at 468 + 20 + 301 = 789 and 78 - 20 + 134 = 192,
    // since each layer shifts a tile 10 right and 10 up.
    EXPECT_EQ(table.offX, int(683 - (156 + 568) / 2.0 - 20));
    EXPECT_EQ(table.offY, int(320 - (58 + 314) / 2.0));
    for (auto& t : table.tiles) {
        EXPECT_EQ(t->screenX, t->x * 39 + t->layer * 10 + table.offX);
        EXPECT_EQ(t->screenY, t->y * 39 - t->layer * 10 + table.offY);
        // The times vary at random within limits that follow the layer: a tile on layer 2 starts
        // between 1.0 and 1.3 seconds and lands between 1.6 and 1.9. The small margin allows for
        // rounding.
        EXPECT_GE(t->dropStart, t->layer * 0.5);
        EXPECT_LE(t->dropStart, t->layer * 0.5 + 0.3 + 1e-6);
        EXPECT_GE(t->dropEnd, t->layer * 0.5 + 0.6 - 1e-6);
        EXPECT_LE(t->dropEnd, t->layer * 0.5 + 0.9 + 1e-6);
    }
}

TEST_F(MhjTableTest, AnEmptyLayoutGivesAnEmptyTable)
{
    Lay("", 1);
    EXPECT_TRUE(table.tiles.empty());
    EXPECT_EQ(table.CountRemaining(), 0);
    // The three outputs may be null when just the number of pairs is wanted.
    EXPECT_EQ(table.FindFreePairs(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(table.maxLayer, 1);
}

TEST_F(MhjTableTest, FreePairsAndTheHintPair)
{
    Lay("2,2,0 4,2,0 6,2,0 8,2,0 4,2,1", 1);
    // In file order: a b c d on layer 0 (b covered by e), e on layer 1.
    int kinds[] = {4, 4, 5, 5, 4};
    // The dealt kinds are overwritten so that the pairs are known whatever the generator gave.
    // Tile b also carries a 4, but it is covered and boxed in, so it must not pair with a.
    for (size_t i = 0; i < table.tiles.size(); ++i)
        table.tiles[i]->kind = kinds[i];
    CMhjTile *a = nullptr, *b = nullptr, *hint = nullptr;
    // Free: a (left edge), c? c has b on its left and d on its right: boxed in. d at the right edge.
    // Pairs: a-e (4, 4). c is boxed, so d has no partner.
    EXPECT_EQ(table.FindFreePairs(&a, &b, &hint), 1);
    EXPECT_EQ(a, table.tiles[0].get());
    EXPECT_EQ(b, table.tiles[4].get());
    EXPECT_EQ(hint, table.tiles[3].get()); // the last free tile before the last one of the list

    // The first four symbols match each other; a held tile counts.
    table.tiles[3]->kind = 1;
    // Now d has kind 1 and the held e has kind 2, which match within the first four. Taking e away
    // uncovers b, yet a and c still box it in, so its 4 cannot pair with a and the count stays 1.
    table.tiles[4]->kind = 2;
    table.LeaveGrid(table.tiles[4].get());
    table.tiles[4]->layer = MHJ_LAYER_HELD;
    table.tiles[4]->state = MHJ_TILE_HELD;
    EXPECT_EQ(table.FindFreePairs(&a, &b, &hint), 1);
    EXPECT_EQ(a, table.tiles[3].get());
    EXPECT_EQ(b, table.tiles[4].get());
}

TEST_F(MhjTableTest, EmptyLayersLightenTheShadesBelow)
{
    Lay("2,2,0 4,2,0 2,2,1 4,2,1 2,2,2 4,2,2", 1);
    EXPECT_EQ(table.CountEmptyLayers(), 0);
    // A layer counts as empty only when its last tile has gone, so removing one of the two top
    // tiles changes nothing yet.
    table.At(2, 2, 2)->state = MHJ_TILE_REMOVED;
    EXPECT_EQ(table.CountEmptyLayers(), 0);
    table.At(4, 2, 2)->state = MHJ_TILE_REMOVED;
    table.emptyLayers = table.CountEmptyLayers();
    EXPECT_EQ(table.emptyLayers, 1);
    // These steps add up to 32 seconds, a total fall of up to 1.6 at dt / 20. That is long enough
    // for the shades to settle, and they must stop at their targets instead of falling on.
    for (int i = 0; i < 2000; ++i)
        table.RelaxShading(0.016);
    // Depth i now shades like depth i - 1 did; the top two depths are clear.
    EXPECT_DOUBLE_EQ(table.layerShade[0], 0.0);
    EXPECT_DOUBLE_EQ(table.layerShade[1], 0.0);
    EXPECT_DOUBLE_EQ(table.layerShade[2], CMhjTable::kLayerShade[1]);
    EXPECT_DOUBLE_EQ(table.layerShade[7], CMhjTable::kLayerShade[6]);
    // One step falls by dt / 20.
    Lay("2,2,0 4,2,0 2,2,1 4,2,1 2,2,2 4,2,2", 1);
    // The new deal has put the shades back to their starting values, so depth 1 begins at 0.2 and
    // one step of 0.2 seconds takes 0.2 / 20 = 0.01 off it.
    table.emptyLayers = 1;
    table.RelaxShading(0.2);
    EXPECT_NEAR(table.layerShade[1], 0.2 - 0.01, 1e-12);
}

// ---------------------------------------------------------------------------
// Every deal can be cleared holding at most one tile

// A random layout of n tiles: no two tiles of a layer overlap.
std::vector<CMhjBlock> RandomLayout(unsigned seed, int n)
{
    std::vector<CMhjBlock> out;
    // A generator of its own keeps the layouts independent of the engine's seed, so a layout
    // number names the same blocks on each run. The unsigned arithmetic wraps by definition.
    unsigned s = seed * 2654435761u + 1;
    auto next = [&](int m) {
        s = s * 1103515245u + 12345u;
        return int((s >> 16) % unsigned(m));
    };
    int tries = 0;
    // The limit on tries ends the loop when the remaining space is too tight, so the result can
    // hold fewer than n blocks.
    while (int(out.size()) < n && ++tries < 100000) {
        CMhjBlock b;
        b.x = next(24);
        b.y = next(16);
        // Five times in eight the layer is 0 or 1, otherwise one of all eight, which gives crowded
        // lower layers with scattered tiles above.
        b.h = next(8) < 5 ? next(2) : next(8);
        bool clash = false;
        // Tiles overlap when they are less than two units apart both ways: 4,4 and 5,5 clash on
        // one layer, 4,4 and 6,4 merely touch.
        for (const CMhjBlock& o : out)
            clash = clash || (o.h == b.h && std::abs(o.x - b.x) < 2 && std::abs(o.y - b.y) < 2);
        if (!clash)
            out.push_back(b);
    }
    // One block is dropped from an odd count, because a lone last tile would make the replay fail.
    if (out.size() % 2)
        out.pop_back();
    return out;
}

TEST_F(MhjTableTest, EveryDealOfAnEvenCountCanBeClearedWithTheSlot)
{
    std::vector<std::pair<std::string, std::vector<CMhjBlock>>> layouts;
    for (int level : MhjDemoLevels())
        layouts.push_back({"demo level " + std::to_string(level), MhjDemoBlocks(level)});
    ASSERT_GE(layouts.size(), 4u) << "the demo layout file has fewer than four levels";
    // The sizes run from 26 tiles for k = 1 to 136 for k = 12.
    for (unsigned k = 1; k <= 12; ++k)
        layouts.push_back({"random layout " + std::to_string(k), RandomLayout(k, 2 * int(8 + 5 * k))});
    // In a tower just the top tile is free, so no pair can be taken without first putting a tile
    // in the slot.
    layouts.push_back({"a tower", MhjBlocks("6,6,0 6,6,1 6,6,2 6,6,3 6,6,4 6,6,5 6,6,6 6,6,7")});
    layouts.push_back({"two towers side by side",
        MhjBlocks("6,6,0 6,6,1 6,6,2 6,6,3 8,6,0 8,6,1 8,6,2 8,6,3 10,6,0 10,6,1")});

    for (auto& [name, blocks] : layouts) {
        ASSERT_EQ(blocks.size() % 2, 0u) << name;
        ASSERT_FALSE(blocks.empty()) << name;
        for (int seed = 1; seed <= 60; ++seed) {
            g_engine->Random_Seed(seed);
            // Each round deals anew, because the replay before it has played the table off. The
            // size check catches blocks the deal refused, which would otherwise shrink the puzzle
            // unnoticed.
            table.DealBlocks(5, blocks);
            ASSERT_EQ(table.tiles.size(), blocks.size()) << name;
            std::string why;
            EXPECT_TRUE(MhjReplayPlan(table, &why)) << name << ", seed " << seed << ": " << why;
        }
    }
}

} // namespace
