// Bonuses: made by lines, fired by clicks, swaps and hits, their blasts,
// the rolling dynamite, the recoverable and static bombs.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

namespace {

// AsBonus sorts out the item's type, so a cell refilled with an ordinary piece gives null just as
// an absent cell does. Tests use that to see that a bonus is gone.
CM3BonusItem* BonusAt(CM3* b, int x, int y)
{
    CM3Cell* c = b->CellAt(x, y);
    return c ? AsBonus(c->item.get()) : nullptr;
}

// A board of pieces with no line: the colours follow (x + 2y) mod 5.
std::vector<std::string> PlainRows(int w, int h)
{
    // Touching cells always differ, by one along a row and by two along a column (mod 5). Row 1 of
    // a board seven wide is 3451234.
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string r;
        for (int x = 0; x < w; ++x)
            r += char('1' + (x + 2 * y) % 5);
        rows.push_back(r);
    }
    return rows;
}

// A plain board with special cells: their characters become '_' so that
// only the given attributes make their items.
M3Level PlainLevel(int w, int h, const std::map<std::pair<int, int>, std::string>& special)
{
    M3Level level;
    level.rows = PlainRows(w, h);
    // The key is (x, y) but the row comes first in the indexing. Cells outside the board are not
    // checked for.
    for (const auto& [cell, attrs] : special) {
        level.rows[size_t(cell.second)][size_t(cell.first)] = '_';
        level.cellAttrs[cell] = attrs;
    }
    return level;
}

// The cells whose item is marked, as "x,y" in column order.
std::string MarkedCells(CM3* b)
{
    // The walk covers the full M3_COLUMNS by M3_ROWS grid whatever the level's size, hence the
    // null check on the cell. Each entry ends with a space, the last one too, and the expected
    // strings must match that.
    std::string s;
    for (int x = 0; x < M3_COLUMNS; ++x)
        for (int y = 0; y < M3_ROWS; ++y) {
            const CM3Cell* c = b->CellAt(x, y);
            if (c && c->item && c->item->marked)
                s += std::to_string(x) + "," + std::to_string(y) + " ";
        }
    return s;
}

} // namespace

// The 1 at (2, 1) trades places with the 2 above it, which turns the top row from 1121 into 1111.
// The moved piece lands at (2, 0), and that is where the bonus must appear.
TEST(M3Bonus, MadeByTheSwapThatMakesFour)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1121", "3415", "4532" };
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    h.Swap(2, 1, 2, 0);
    ASSERT_TRUE(h.RunUntilCalm());
    const CM3BonusItem* bonus = BonusAt(b, 2, 0);
    ASSERT_NE(bonus, nullptr) << "the bonus takes the swapped piece's cell";
    EXPECT_EQ(bonus->kind, M3_BONUS_DYNAMITE);
    EXPECT_EQ(b->samplePlays[M3S_BONUS_APPEARS], 1);
}

// The top row is a ready line of one colour, so it goes without any swap. Four in a row leave
// nothing here, though the same four made by a swap give a dynamite; seven leave one rocket.
TEST(M3Bonus, MadeByACascadeOfSevenOnly)
{
    for (int length : { 4, 7 }) {
        M3Harness h;
        M3Level level;
        // Only the second plain row is used, so the row under the line has no line of its own.
        level.rows = { std::string(size_t(length), '2'), PlainRows(length, 2)[1] };
        h.Load(level);
        CM3* b = h.board.get();
        ASSERT_TRUE(h.RunUntilCalm()) << length;
        int bonuses = 0;
        for (int x = 0; x < length; ++x)
            if (const CM3BonusItem* bonus = BonusAt(b, x, 0)) {
                ++bonuses;
                EXPECT_EQ(bonus->kind, M3_BONUS_ROCKET) << length;
            }
        EXPECT_EQ(bonuses, length == 7 ? 1 : 0) << length;
    }
}

TEST(M3Bonus, WhatTwoClicksDo)
{
    struct Case {
        int kind;
        bool fires;
    } cases[] = {
        { M3_BONUS_DYNAMITE, true }, { M3_BONUS_ROCKET, true },       { M3_BONUS_STAR, false },
        { M3_BONUS_DYNAMITE_BOX, true }, { M3_BONUS_DICE, true },     { M3_BONUS_STATIC_BOMB, false },
        { M3_BONUS_7, true },        { M3_BONUS_RECOVERABLE, false },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level = PlainLevel(5, 5, { { { 2, 2 }, "Bonus=\"" + std::to_string(k.kind) + "\"" } });
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady()) << k.kind;
        CM3* b = h.board.get();
        // The cell owns the item and this bare pointer does not keep it alive, so it is read right
        // after the clicks, before the board runs on.
        CM3BonusItem* bonus = BonusAt(b, 2, 2);
        ASSERT_NE(bonus, nullptr);
        h.Click(2, 2);
        EXPECT_EQ(bool(bonus->armed), k.fires) << k.kind << ": the first click arms";
        EXPECT_FALSE(bonus->activated) << k.kind;
        h.Click(2, 2);
        EXPECT_EQ(bool(bonus->activated), k.fires) << k.kind;
        // Only a bonus that really fires is counted as used; the star, the static bomb and the
        // recoverable bomb leave the count at zero.
        EXPECT_EQ(b->bonusesUsed, k.fires ? 1 : 0) << k.kind;
    }
}

// Two clicks fire a bonus only if both fall on it. The second click here moves the arming from (0,
// 0) to (4, 0), and the third is the second one on (4, 0), so that bonus fires alone.
TEST(M3Bonus, AClickOnAnotherBonusDisarmsTheFirst)
{
    M3Harness h;
    M3Level level = PlainLevel(5, 3, { { { 0, 0 }, "Bonus=\"1\"" }, { { 4, 0 }, "Bonus=\"1\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    h.Click(0, 0);
    EXPECT_TRUE(BonusAt(b, 0, 0)->armed);
    h.Click(4, 0);
    EXPECT_FALSE(BonusAt(b, 0, 0)->armed);
    EXPECT_TRUE(BonusAt(b, 4, 0)->armed);
    h.Click(4, 0);
    EXPECT_TRUE(BonusAt(b, 4, 0)->activated);
    EXPECT_FALSE(BonusAt(b, 0, 0)->activated);
}

// Both blasts are diamonds around (2, 2): the dynamite reaches the cells with |dx| + |dy| up to 1,
// five in all, and the 7 those up to 2, thirteen in all.
TEST(M3Bonus, BlastShapes)
{
    struct Case {
        int kind;
        const char* marked;
    } cases[] = {
        { M3_BONUS_DYNAMITE, "1,2 2,1 2,2 2,3 3,2 " },
        { M3_BONUS_7, "0,2 1,1 1,2 1,3 2,0 2,1 2,2 2,3 2,4 3,1 3,2 3,3 4,2 " },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level = PlainLevel(5, 5, { { { 2, 2 }, "Bonus=\"" + std::to_string(k.kind) + "\"" } });
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady());
        CM3* b = h.board.get();
        // The marks are set within this call: they are read below without a step in between.
        BonusAt(b, 2, 2)->Activate(false, false);
        EXPECT_EQ(MarkedCells(b), k.marked) << k.kind;
        EXPECT_EQ(b->samplePlays[M3S_BONUS_STAR], 1) << k.kind;
        ASSERT_TRUE(h.RunUntilCalm()) << k.kind;
        EXPECT_EQ(BonusAt(b, 2, 2), nullptr) << k.kind << ": the bonus went with its blast";
    }
}

TEST(M3Bonus, ASwappedBonusFiresAtTheNextHitPass)
{
    M3Harness h;
    M3Level level = PlainLevel(5, 5, { { { 2, 2 }, "Bonus=\"1\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    // Read before the swap, because afterwards this piece stands at (2, 2) and the bonus at (3,
    // 2).
    int colour = h.ColourAt(3, 2);
    h.Swap(2, 2, 3, 2);
    // A sixth of a second is 10.7 steps at 64 a second, so the eleventh completes the swap.
    h.Step(11); // the swap's 1/6 s
    CM3BonusItem* bonus = BonusAt(b, 3, 2);
    ASSERT_NE(bonus, nullptr);
    EXPECT_TRUE(bonus->activated);
    EXPECT_EQ(bonus->starColour, colour) << "the partner's colour";
    // The partner's position is the cell it moved to, which is where the bonus came from.
    EXPECT_EQ(bonus->partnerX, 2);
    EXPECT_EQ(bonus->partnerY, 2);
    // The swapped piece makes no line at (2, 2), so it is the bonus alone that makes this a
    // counted move.
    EXPECT_EQ(b->movesMade, 1);
}

TEST(M3Bonus, TheDiceAsksForAShuffle)
{
    M3Harness h;
    M3Level level = PlainLevel(5, 5, { { { 2, 2 }, "Bonus=\"5\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    h.Click(2, 2);
    h.Click(2, 2);
    // The second click only sets the request; the shuffle itself comes while the board settles.
    EXPECT_TRUE(b->forcedShuffle);
    EXPECT_EQ(b->samplePlays[M3S_BONUS_SHUFFLE], 1);
    EXPECT_EQ(MarkedCells(b), "") << "no blast";
    ASSERT_TRUE(h.RunUntilCalm());
    EXPECT_EQ(BonusAt(b, 2, 2), nullptr) << "the shuffle it asked for took it";
}

TEST(M3Bonus, WhereADynamiteRolls)
{
    // A dynamite at (3, 3) of a 7 by 7 board; the masked runs next to it.
    struct Case {
        const char* what;
        int left, right, up, down;
        const char* extra; // attributes of the dynamite's cell
        int toX, toY;      // -1: no roll
    } cases[] = {
        { "a tie of three and three goes vertical, then down when up is empty", 0, 3, 0, 3, "", 3, 6 },
        { "up and down tie: up", 0, 0, 3, 3, "", 3, 0 },
        { "left and right tie: left", 3, 3, 0, 0, "", 0, 3 },
        { "the longer of left and right", 2, 3, 0, 0, "", 6, 3 },
        { "horizontal when longer", 3, 0, 2, 0, "", 0, 3 },
        { "one and one: vertical", 0, 1, 1, 0, "", 3, 2 },
        { "a wall cuts the run below", 0, 2, 0, 3, "BottomWall=\"1\"", 5, 3 },
        { "nothing to roll into", 0, 0, 0, 0, "", -1, -1 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level = PlainLevel(7, 7, { { { 3, 3 }, std::string("Bonus=\"1\" ") + k.extra } });
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady());
        CM3* b = h.board.get();
        CM3HitMask mask;
        // Each loop lays an unbroken run outward from (3, 3). In the wall case two cells on the
        // right compete with three below, but the wall cuts the lower run to nothing, so the roll
        // goes right to (5, 3).
        for (int i = 1; i <= k.left; ++i)
            mask.Set(3 - i, 3);
        for (int i = 1; i <= k.right; ++i)
            mask.Set(3 + i, 3);
        for (int i = 1; i <= k.up; ++i)
            mask.Set(3, 3 - i);
        for (int i = 1; i <= k.down; ++i)
            mask.Set(3, 3 + i);
        CM3BonusItem* bonus = BonusAt(b, 3, 3);
        // With true the hits count by themselves; with false a roll would also need a hit piece
        // that the player moved.
        b->ApplyHitsBonus(mask, true);
        EXPECT_EQ(bool(bonus->rolling), k.toX >= 0) << k.what;
        // Without a roll there is no target or duration to check.
        if (k.toX < 0)
            continue;
        EXPECT_EQ(bonus->targetX, k.toX) << k.what;
        EXPECT_EQ(bonus->targetY, k.toY) << k.what;
        // A roll is straight, so one of the two differences is zero and the sum is the number of
        // cells. Three cells give 0.9 s.
        int cells = std::abs(k.toX - 3) + std::abs(k.toY - 3);
        EXPECT_DOUBLE_EQ(bonus->rollDuration, 0.3 * cells) << k.what;
        EXPECT_TRUE(b->CellAt(k.toX, k.toY)->pending[M3_PENDING_PATH]) << k.what;
    }
}

TEST(M3Bonus, ARollOfThreeCellsTakesNineTenthsOfASecond)
{
    M3Harness h;
    M3Level level = PlainLevel(7, 7, { { { 3, 3 }, "Bonus=\"1\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3HitMask mask;
    // The mask only names the hit cells, so the pieces in the way are marked by hand as well.
    for (int x = 4; x <= 6; ++x) {
        mask.Set(x, 3);
        b->CellAt(x, 3)->item->marked = 1;
    }
    CM3BonusItem* bonus = BonusAt(b, 3, 3);
    b->ApplyHitsBonus(mask, true);
    ASSERT_TRUE(bonus->rolling);
    int frames = 0;
    // The cap ends the loop if the roll never does; the time check below then fails.
    while (bonus->rolling && frames < 200) {
        h.Step(1);
        ++frames;
    }
    // 0.9 s is 57.6 steps at 64 a second, so the count cannot match exactly and two steps of slack
    // are allowed.
    EXPECT_NEAR(frames * M3Harness::kDt, 0.9, 2 * M3Harness::kDt);
    // The pointers are compared, so it must be the same bonus that moved, not a new one made
    // there.
    EXPECT_EQ(BonusAt(b, 6, 3), bonus) << "it took the far cell";
    EXPECT_EQ(b->samplePlays[M3S_KEY_MOVING], 1);
    // The path flags must be gone from the starting cell through to the target.
    for (int x = 3; x <= 6; ++x)
        EXPECT_FALSE(b->CellAt(x, 3)->pending[M3_PENDING_PATH]) << x;
    EXPECT_FALSE(bonus->activated) << "rolling does not fire it";
}

TEST(M3Bonus, ALineNextToADynamiteRollsItOnlyWhenThePlayerMadeIt)
{
    M3Harness h;
    M3Level level = PlainLevel(7, 7, { { { 3, 3 }, "Bonus=\"1\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3HitMask mask;
    for (int x = 4; x <= 6; ++x)
        mask.Set(x, 3);
    b->ApplyHitsBonus(mask, false);
    EXPECT_FALSE(BonusAt(b, 3, 3)->rolling) << "a cascade";
    // One moved piece among the three hit cells is enough to make the whole line the player's.
    b->CellAt(5, 3)->item->movedByPlayer = 1;
    b->ApplyHitsBonus(mask, false);
    EXPECT_TRUE(BonusAt(b, 3, 3)->rolling) << "the player's line";
}

TEST(M3Bonus, ARecoverableBombFiresOnceASecond)
{
    M3Harness h;
    M3Level level = PlainLevel(5, 5, { { { 2, 2 }, "Bonus=\"8\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3BonusItem* bomb = BonusAt(b, 2, 2);
    CM3HitMask mask;
    mask.Set(2, 3);
    b->ApplyHitsBonus(mask, false);
    EXPECT_TRUE(bomb->activated);
    h.Step(2); // a hit next to it fires it at once
    EXPECT_EQ(b->samplePlays[M3S_BONUS_STAR], 1);
    EXPECT_DOUBLE_EQ(bomb->flash, 1.0 - 8 * M3Harness::kDt);
    // With the two steps before, this makes 32, half a second after the first shot.
    h.Step(30);
    b->ApplyHitsBonus(mask, false);
    h.Step(2);
    EXPECT_EQ(b->bonusesUsed, 1) << "half a second later it is not ready";
    // Now 74 steps have passed since the first shot but only 42 since the refused hit, so the
    // refused hit must not have restarted the wait.
    h.Step(40);
    EXPECT_FALSE(bomb->activated) << "ready again after a second";
    // (Lines that the refill makes next to it may set it off meanwhile.)
    ASSERT_TRUE(h.RunUntilCalm());
    h.Step(64);
    // The refill may have fired the bomb already, so the count is taken afresh and only its growth
    // is checked.
    int used = b->bonusesUsed;
    // The mask still holds (2, 3) from the first hit, so it is set again according to whether that
    // cell has an item now.
    mask.Set(2, 3, b->CellAt(2, 3)->item ? 1 : 0);
    mask.Set(1, 2);
    b->ApplyHitsBonus(mask, false);
    h.Step(2);
    // Two hit neighbours in one pass still make a single shot.
    EXPECT_EQ(b->bonusesUsed, used + 1);
    EXPECT_EQ(BonusAt(b, 2, 2), bomb) << "it stays";
    EXPECT_FALSE(bomb->marked);
}

TEST(M3Bonus, WhatSetsOffAStaticBomb)
{
    struct Case {
        const char* what;
        const char* neighbour; // attributes of the hit cell (2, 3)
        bool fromBlast;
        int framesToBlast; // -1: not set off
    } cases[] = {
        { "a line next to it: at once", "", false, 1 },
        { "a blast next to it: 0.3 s later", "", true, 20 },
        { "a hit on a stone next to it", "Stone=\"1\"", false, -1 },
        { "a hit on a coin next to it", "Coin=\"1\"", false, -1 },
        { "a hit behind a wall", "", false, -1 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        std::string own = "Bonus=\"6\"";
        // The wall case is recognised by the word "wall" in its description, so rewording that
        // text would silently drop the wall from the test.
        if (std::string(k.what).find("wall") != std::string::npos)
            own += " BottomWall=\"1\"";
        std::map<std::pair<int, int>, std::string> special = { { { 2, 2 }, own } };
        if (*k.neighbour)
            special[{ 2, 3 }] = k.neighbour;
        M3Level level = PlainLevel(5, 5, special);
        h.Load(level);
        ASSERT_TRUE(h.RunUntilReady());
        CM3* b = h.board.get();
        CM3BonusItem* bomb = BonusAt(b, 2, 2);
        EXPECT_FALSE(b->IsCellMovable(2, 2)) << "a static bomb cannot be moved";
        CM3HitMask mask;
        mask.Set(2, 3);
        b->ApplyHitsBonus(mask, k.fromBlast);
        if (k.framesToBlast < 0) {
            EXPECT_FALSE(bomb->activated) << k.what;
            continue;
        }
        // The bomb must still be unmarked one step before the blast and marked on the step itself.
        // For the blast case 0.3 s is 19.2 steps, so nothing shows after 19 and the mark comes
        // with the twentieth. For a line this first advance is zero steps.
        h.Step(k.framesToBlast - 1);
        EXPECT_FALSE(bomb->marked) << k.what;
        h.Step(1);
        EXPECT_TRUE(bomb->marked) << k.what;
    }
}

// A star takes its colour from the piece it is swapped with. Without one a direct Activate reports
// false, and two clicks, which would fire a dynamite, leave it neither activated nor showing
// lightning.
TEST(M3Bonus, AStarClickedTwiceWaitsForASwap)
{
    M3Harness h;
    M3Level level = PlainLevel(5, 5, { { { 2, 2 }, "Bonus=\"3\"" } });
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    CM3BonusItem* star = BonusAt(b, 2, 2);
    EXPECT_FALSE(star->Activate(false, false)) << "no colour yet";
    h.Click(2, 2);
    h.Click(2, 2);
    EXPECT_FALSE(star->activated);
    EXPECT_FALSE(star->lightning);
}
