// Stones, stumps, drops, keys and leaves.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "match3/board_local.h"
#include "match3/items/coin.h"
#include "match3/items/kaplja.h"
#include "match3/items/key.h"
#include "match3/items/leaf.h"
#include "match3/items/standart.h"
#include "match3/items/stone.h"
#include "match3/items/stump.h"
#include "support/m3_harness.h"

// Checks how stones, stumps, drops, keys and leaves fall, break, collect and move. Most tests load
// a small level, then act on it directly, by setting an item's mark, calling Remove or handing a
// hit mask to the board, and step frames while the board does the rest. Results are read from the
// items, the cells and the counters of samples played. An item that has left its cell may live on
// in the board's removing list while its effect plays, so leaving the cell and being finished are
// checked apart.
TEST(M3Stone, KindOneStandsAndLooseStonesFall)
{
    M3Harness h;
    M3Level level;
    level.rows = { "AB1", "__2", "121" };
    level.legend = { { 'A', "Stone=\"1\"" }, { 'B', "Stone=\"2\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    // Keep the empty cells from refilling: the stones are the only source.
    b->CellAt(0, 1)->attr.DisableItemGeneration = 1;
    b->CellAt(1, 1)->attr.DisableItemGeneration = 1;
    b->CellAt(0, 0)->attr.DisableItemGeneration = 1;
    b->CellAt(1, 0)->attr.DisableItemGeneration = 1;
    h.Step(64);
    EXPECT_EQ(h.TypeAt(0, 0), M3_ITEM_STONE) << "a ground stone never falls";
    // The empty cell under the ground stone shows that the stone stayed and that nothing was
    // refilled. With generation left on, a new piece could land here and hide the result.
    EXPECT_EQ(h.TypeAt(0, 1), M3_ITEM_NONE);
    EXPECT_EQ(h.TypeAt(1, 1), M3_ITEM_STONE) << "a loose stone falls";
}

TEST(M3Stone, BreakingAStone)
{
    struct Case {
        int kind;
        int groundSamples;
    } cases[] = { { 1, 1 }, { 2, 0 } };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "1S2", "212" };
        level.legend = { { 'S', "Stone=\"" + std::to_string(k.kind) + "\"" } };
        h.Load(level);
        CM3* b = h.board.get();
        CM3Item* stone = b->CellAt(1, 0)->item.get();
        // Setting the mark by hand takes the place of a hit; the frames that follow carry out the
        // removal.
        stone->marked = 1;
        h.Step(16);
        EXPECT_EQ(b->samplePlays[M3S_GROUND_CLEAR], k.groundSamples) << "kind " << k.kind;
        // The test asks for anything but a stone, since a new piece may already have moved into
        // the cell.
        EXPECT_NE(h.TypeAt(1, 0), M3_ITEM_STONE) << "kind " << k.kind;
        EXPECT_TRUE(b->removing.empty()) << "kind " << k.kind << ": finished with its explosion";
    }
}

namespace {

// A stump of colour 0 needing five pieces on (0, 0) to (1, 1); a second
// stump on (4, 3) to (5, 4) waits for it.
M3Level StumpLevel()
{
    M3Level level;
    // M and N are the top left cells of the two blocks and carry the settings, and S fills the
    // other cells. N names its predecessor by the cell of M, (0, 0). NeededItem counts from 1, so
    // "1" asks for colour 0.
    level.rows = { "MS1213", "SS2131", "121312", "2131NS", "1312SS" };
    level.legend = {
        { 'M', "Stump=\"2\" NeededItem=\"1\" Count=\"5\"" },
        { 'S', "Stump=\"1\"" },
        { 'N', "Stump=\"2\" NeededItem=\"2\" Count=\"2\" NeededCompleteStumpX=\"0\" NeededCompleteStumpY=\"0\"" },
    };
    return level;
}

// The cast is unchecked, so the cell passed in must be the one that holds the stump's settings.
CM3StumpItem* StumpAt(CM3* b, int x, int y)
{
    return static_cast<CM3StumpItem*>(b->CellAt(x, y)->item.get());
}

} // namespace

// The first stump goes from wanting to full to marked, and only its disappearance lets the second
// one start wanting. RunUntilReady comes first so that the pieces are at rest when they are
// picked.
TEST(M3Stump, CollectsItsCountAndClearsItsBlock)
{
    M3Harness h;
    h.Load(StumpLevel());
    CM3* b = h.board.get();
    ASSERT_TRUE(h.RunUntilReady());
    CM3StumpItem* stump = StumpAt(b, 0, 0);
    ASSERT_EQ(stump->type, M3_ITEM_STUMP);
    EXPECT_TRUE(stump->wanting) << "no predecessor";
    EXPECT_EQ(stump->lockFade, 0.0);
    CM3StumpItem* next = StumpAt(b, 4, 3);
    EXPECT_FALSE(next->wanting) << "its predecessor still stands";

    // Five pieces of colour 0 go into it; the sixth falls off as usual.
    std::vector<std::pair<int, int>> pieces;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            if (h.ColourAt(x, y) == 0)
                pieces.emplace_back(x, y);
    ASSERT_GE(pieces.size(), 6u);
    // No frame runs between these calls, so sent counts what has been dispatched and not what has
    // landed. It stops at 5, the stump's Count, and the sixth piece is not taken. The stump is
    // full at once, but remaining reaches 0 only when the last piece in flight arrives.
    for (size_t i = 0; i < 6; ++i)
        b->CellAt(pieces[i].first, pieces[i].second)->item->Remove();
    EXPECT_EQ(stump->sent, 5);
    EXPECT_TRUE(stump->full);
    EXPECT_EQ(stump->arriving.size(), 5u);
    int frames = 0;
    while (!stump->marked && frames < 64 * 5) {
        h.Step();
        ++frames;
    }
    ASSERT_TRUE(stump->marked) << "the fifth piece has arrived";
    EXPECT_EQ(stump->remaining, 0);
    // The other three cells of the block are marked together with the first, so that the whole
    // stump goes at once.
    for (auto [x, y] : { std::pair { 1, 0 }, { 0, 1 }, { 1, 1 } })
        EXPECT_TRUE(b->CellAt(x, y)->item->marked) << x << ", " << y;

    // The stump fades out; the one waiting for it unlocks once.
    frames = 0;
    while (h.TypeAt(0, 0) == M3_ITEM_STUMP && frames < 64) {
        h.Step();
        ++frames;
    }
    // The sample is played once for each of the block's four cells.
    EXPECT_EQ(b->samplePlays[M3S_STUMP_DISAPPEARS], 4);
    h.Step(64);
    EXPECT_TRUE(next->wanting);
    EXPECT_EQ(next->lockFade, 0.0);
    EXPECT_EQ(b->samplePlays[M3S_LOCK_UNLOCKED], 1);
}

TEST(M3Drop, TurnsAGoldShapeBelowIt)
{
    M3Harness h;
    M3Level level;
    level.rows = { "D12", "G21", "121" };
    level.legend = { { 'D', "Kaplja=\"1\"" }, { 'G', "Coin=\"4\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    auto* drop = static_cast<CM3KapljaItem*>(b->CellAt(0, 0)->item.get());
    auto* shape = static_cast<CM3CoinItem*>(b->CellAt(0, 1)->item.get());
    h.Step();
    EXPECT_TRUE(shape->transform) << "without a swap";
    EXPECT_TRUE(drop->removed);
    EXPECT_TRUE(drop->dropping);
    EXPECT_EQ(b->samplePlays[M3S_GOLD_TO_SHAPE], 1);
    EXPECT_NE(h.TypeAt(0, 0), M3_ITEM_KAPLJA) << "it left its cell";
    // The drop is out of its cell but is still owned by the removing list. The search only
    // compares addresses and never reads through drop, which may be gone by the time it answers
    // false.
    auto stillFalling = [&] {
        for (const auto& it : b->removing)
            if (it.get() == drop)
                return true;
        return false;
    };
    int frames = 0;
    while (stillFalling() && frames < 64) {
        h.Step();
        ++frames;
    }
    // One frame already ran before the counting began, which the tolerance of two frames covers.
    EXPECT_NEAR(frames * M3Harness::kDt, 0.2, 2 * M3Harness::kDt) << "it drops in a fifth of a second";
}

// The cell tested is the one the drop would move into, and the shape or bottle lies one further
// down: from (0, 0) to (0, 1) with the shape at (0, 2). Under the sideways target (1, 0) there is
// only a plain piece.
TEST(M3Drop, TheSwapTestLetsADropDownOntoAShapeOrABottle)
{
    M3Harness h;
    M3Level level;
    level.rows = { "D12", "121", "G1B", "21B" };
    level.legend = { { 'D', "Kaplja=\"1\"" }, { 'G', "Coin=\"4\"" }, { 'B', "Bottle=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3Item* grid[M3_CELLS];
    b->CopyItemGrid(grid);
    EXPECT_TRUE(b->CanKapljaDrop(grid, 0, 0, 0, 1)) << "down onto the shape";
    EXPECT_FALSE(b->CanKapljaDrop(grid, 0, 0, 1, 0)) << "sideways";
    // Only the copied pointers change places, and the board stays as it was. The drop now counts
    // as standing at (2, 0), above the column whose bottle begins at row 2.
    std::swap(grid[M3_Index(0, 0)], grid[M3_Index(2, 0)]);
    EXPECT_TRUE(b->CanKapljaDrop(grid, 2, 0, 2, 1)) << "down onto the bottle";
    EXPECT_FALSE(b->CanKapljaDrop(grid, 1, 0, 1, 1)) << "no drop";
}

namespace {

// Gives null for an item of another type instead of casting it wrongly, so a test can check that
// the key is there.
CM3KeyItem* KeyAt(CM3* b, int x, int y)
{
    CM3Item* it = b->CellAt(x, y)->item.get();
    return CM3Item::GetType(it) == M3_ITEM_KEY ? static_cast<CM3KeyItem*>(it) : nullptr;
}

} // namespace

// The left side is looked at first and wins when both have a lock. A wall on the left ends the
// search altogether: in that case the lock on the right is not taken either. A move of one cell
// lasts 0.3 seconds.
TEST(M3Key, GoesIntoALockBesideIt)
{
    struct Case {
        const char* what;
        std::string row;
        std::map<char, std::string> extra;
        int target; // the column it heads for, -1 when it stays
    } cases[] = {
        { "locks on both sides: left", "LKL", {}, 0 },
        { "a lock on the right", "1KL", {}, 2 },
        { "a lock behind a wall on the left ends the look", "WKL", { { 'W', "Coin=\"3\" RightWall=\"1\"" } }, -1 },
        { "a gold coin is no lock", "1KC", {}, -1 },
        { "a lock a toggle button closed", "1KT", { { 'T', "Coin=\"3\"" } }, -1 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { k.row, "213" };
        level.legend = { { 'K', "Key=\"1\"" }, { 'L', "Coin=\"3\"" }, { 'C', "Coin=\"1\"" } };
        for (const auto& e : k.extra)
            level.legend[e.first] = e.second;
        h.Load(level);
        CM3* b = h.board.get();
        // The toggle's effect is set directly on the cell, after loading, as this level has no
        // toggle button.
        if (k.extra.count('T'))
            b->CellAt(2, 0)->toggleBlocked = 1;
        CM3KeyItem* key = KeyAt(b, 1, 0);
        ASSERT_NE(key, nullptr) << k.what;
        h.Step();
        EXPECT_EQ(key->moving, k.target >= 0) << k.what;
        if (k.target >= 0) {
            EXPECT_EQ(key->targetX, k.target) << k.what;
            EXPECT_NEAR(key->moveDuration, 0.3, 1e-9) << k.what;
            EXPECT_TRUE(key->intoLock) << k.what;
        }
    }
}

TEST(M3Key, SlidesThroughClearedCellsIntoALockAndOpensIt)
{
    M3Harness h;
    M3Level level;
    level.rows = { "K12L", "2131", "1213" };
    level.legend = { { 'K', "Key=\"1\"" }, { 'L', "Coin=\"3\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3KeyItem* key = KeyAt(b, 0, 0);
    auto* lock = static_cast<CM3CoinItem*>(b->CellAt(3, 0)->item.get());
    int lockSerial = lock->serial;
    CM3HitMask mask;
    for (int x = 1; x <= 2; ++x) {
        mask.Set(x, 0);
        // Each cell on the way is both in the mask and marked, as cells of a cleared line would
        // be. The lock at column 3 is not hit, yet the key goes on into it.
        b->CellAt(x, 0)->item->marked = 1;
    }
    b->ApplyHitsKey(mask, false);
    ASSERT_TRUE(key->moving);
    EXPECT_EQ(key->targetX, 3);
    EXPECT_NEAR(key->moveDuration, 0.9, 1e-9) << "three cells";
    // The whole way is reserved, from the key's own cell to the lock, and must be released again
    // once the key has arrived.
    for (int x = 0; x <= 3; ++x)
        EXPECT_TRUE(b->CellAt(x, 0)->pending[M3_PENDING_PASSAGE]) << x;
    int frames = 0;
    double lowestAlpha = 1;
    // The key is gone after its arrival, so the loop finds it by its serial and reads key->alpha
    // only while that search succeeds. The serial is copied beforehand for the same reason.
    const int keySerial = key->serial;
    while (b->FindItemBySerial(keySerial, nullptr, nullptr) && frames < 128) {
        lowestAlpha = std::min(lowestAlpha, key->alpha);
        h.Step();
        ++frames;
    }
    EXPECT_NEAR(frames * M3Harness::kDt, 0.9, 2 * M3Harness::kDt);
    EXPECT_LT(lowestAlpha, 0.2) << "it fades into the lock";
    EXPECT_EQ(lock->value, 1) << "the lock is an ordinary coin now";
    // Opening changes the coin in place: the same object keeps its cell but gets a new serial, so
    // a search for the old number no longer finds it.
    EXPECT_EQ(lock->serial, lockSerial + 10000);
    EXPECT_GE(b->samplePlays[M3S_LOCK_UNLOCKED], 1);
    EXPECT_EQ(b->samplePlays[M3S_KEY_MOVING], 1);
    for (int x = 0; x <= 3; ++x)
        EXPECT_FALSE(b->CellAt(x, 0)->pending[M3_PENDING_PASSAGE]) << x;
}

// One cell is hit on either side of the key, so both ways are equally long. Left is the default,
// and a coin further along on the right, here at column 4, turns the choice. The key still stops
// at column 2, the last cell hit.
TEST(M3Key, ATieGoesTowardsACoin)
{
    struct Case {
        const char* what;
        std::string row;
        int target;
    } cases[] = {
        { "no coin: left", "1K2_3", 0 },
        { "a coin further right: right", "1K2_C", 2 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { k.row, "21312" };
        level.legend = { { 'K', "Key=\"1\"" }, { 'C', "Coin=\"1\"" } };
        h.Load(level);
        CM3* b = h.board.get();
        CM3KeyItem* key = KeyAt(b, 1, 0);
        CM3HitMask mask;
        mask.Set(0, 0);
        mask.Set(2, 0);
        b->CellAt(0, 0)->item->marked = 1;
        b->ApplyHitsKey(mask, false);
        ASSERT_TRUE(key->moving) << k.what;
        EXPECT_EQ(key->targetX, k.target) << k.what;
        EXPECT_FALSE(key->intoLock) << k.what;
    }
}

// All three hits are in column 0, right beside a leaf in column 1, so the rows differ only in what
// protects the leaf: nothing, a wall on the edge between, or fog on its own cell. Just one leaf
// may break, which the single sample confirms.
TEST(M3Leaf, BreaksFromAHitNextToItUnlessAWallStandsBetween)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1L2", "WL3", "1L2" };
    level.legend = { { 'L', "Bricks=\"1\"" }, { 'W', "Item=\"3\" RightWall=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3HitMask mask;
    mask.Set(0, 0);
    mask.Set(0, 1);
    b->CellAt(1, 2)->fogBlocked = 1;
    mask.Set(0, 2);
    b->ApplyNeighbourHitsLeaf(mask);
    EXPECT_TRUE(b->CellAt(1, 0)->item->marked);
    EXPECT_FALSE(b->CellAt(1, 1)->item->marked) << "a wall between";
    EXPECT_FALSE(b->CellAt(1, 2)->item->marked) << "under fog";
    h.Step(16);
    EXPECT_NE(h.TypeAt(1, 0), M3_ITEM_LEAF);
    EXPECT_EQ(b->samplePlays[M3S_BREAK_LEAF], 1);
    EXPECT_EQ(h.TypeAt(1, 1), M3_ITEM_LEAF) << "leaves never fall";
}
