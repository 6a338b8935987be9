// Bonus flights: the rocket's target, the dynamite box's dynamites, the
// star's lightning chain.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "effects/curve_mover.h"
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"
#include "support/m3_harness.h"

namespace {

// Activates rockets, dynamite boxes and stars on boards that hold no ready line, then follows what
// they send out. Targets are fixed inside Activate, so most tests read them before a single step,
// and step the board only to see landings, waits and strikes. Activated bonuses and their flights
// are reached through raw pointers into the board, which are good until the item or the flight is
// removed. BonusAt gives null both for a missing cell and for a cell that holds no bonus.
CM3BonusItem* BonusAt(CM3* b, int x, int y)
{
    CM3Cell* c = b->CellAt(x, y);
    return c ? AsBonus(c->item.get()) : nullptr;
}

// Rows of pieces with no line ((x + 2y) mod 5), special cells given by
// their attributes (their character becomes '_').
M3Level Board(int w, int h, const std::map<std::pair<int, int>, std::string>& special)
{
    // Neighbours in a row differ by 1 and neighbours in a column by 2, modulo 5, so no two equal
    // pieces touch. The special cells are keyed (x, y) while rows are indexed [y][x], and they
    // must lie inside w by h because the indexing is unchecked.
    M3Level level;
    for (int y = 0; y < h; ++y) {
        std::string r;
        for (int x = 0; x < w; ++x)
            r += char('1' + (x + 2 * y) % 5);
        level.rows.push_back(r);
    }
    for (const auto& [cell, attrs] : special) {
        level.rows[size_t(cell.second)][size_t(cell.first)] = '_';
        level.cellAttrs[cell] = attrs;
    }
    return level;
}

std::vector<std::pair<int, int>> RocketTargets(CM3* b)
{
    // The order is that of flyingBonuses. A rocket that has landed stays in the result while its
    // impact fades.
    std::vector<std::pair<int, int>> t;
    for (const auto& f : b->flyingBonuses)
        if (f->kind == M3_FLIGHT_ROCKET)
            t.emplace_back(f->targetX, f->targetY);
    return t;
}

} // namespace

// In most cases the preferred target is the nearer one, at (3, 2), and the lesser one lies at (6,
// 3). Among equals a rocket leans to the farthest cell, so a choice by distance would pick the
// wrong one and the test would fail.
TEST(M3Flight, RocketTargetPriority)
{
    // The rocket at (0, 0) of a 7 by 4 board; candidates further away.
    struct Case {
        const char* what;
        std::map<std::pair<int, int>, std::string> cells;
        int toX, toY; // -1: no flight
    } cases[] = {
        { "a beetle before a coin", { { { 6, 3 }, "Coin=\"1\"" }, { { 3, 2 }, "Item=\"1\" Zhuk=\"1\"" } }, 3, 2 },
        { "a coin before a stone", { { { 6, 3 }, "Stone=\"1\"" }, { { 3, 2 }, "Coin=\"1\"" } }, 3, 2 },
        { "a dusty coin is a coin", { { { 6, 3 }, "Stone=\"1\"" }, { { 3, 2 }, "Coin=\"2\"" } }, 3, 2 },
        { "a locked coin is no target", { { { 6, 3 }, "Stone=\"1\"" }, { { 3, 2 }, "Coin=\"3\"" } }, 6, 3 },
        { "a stone before a leaf", { { { 6, 3 }, "Bricks=\"1\"" }, { { 3, 2 }, "Stone=\"2\"" } }, 3, 2 },
        { "a leaf before fog", { { { 6, 3 }, "Item=\"1\" Fog=\"1\"" }, { { 3, 2 }, "Bricks=\"1\"" } }, 3, 2 },
        { "fog before a shielded box", { { { 6, 3 }, "Box=\"2\"" }, { { 3, 2 }, "Item=\"1\" Fog=\"1\"" } }, 3, 2 },
        { "a shielded box before a plain one", { { { 6, 3 }, "Box=\"6\"" }, { { 3, 2 }, "Box=\"1\"" } }, 3, 2 },
        { "a box before ice", { { { 6, 3 }, "Item=\"1\" Frozen=\"1\"" }, { { 3, 2 }, "Box=\"6\"" } }, 3, 2 },
        { "a chain before a bomb button", { { { 6, 3 }, "BombButtonItem=\"1\"" }, { { 3, 2 }, "Item=\"1\" Chain=\"1\"" } },
          3, 2 },
        { "a bomb button", { { { 6, 3 }, "BombButtonItem=\"1\"" }, { { 5, 0 }, "BombBombButton=\"1\"" } }, 6, 3 },
        { "a cell with DisableBonus is passed over",
          { { { 6, 3 }, "Stone=\"1\"" }, { { 3, 2 }, "Coin=\"1\" DisableBonus=\"1\"" } }, 6, 3 },
        { "nothing to aim at", {}, -1, -1 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        auto cells = k.cells;
        cells[{ 0, 0 }] = "Bonus=\"2\"";
        h.Load(Board(7, 4, cells));
        ASSERT_TRUE(h.RunUntilReady()) << k.what;
        CM3* b = h.board.get();
        CM3BonusItem* rocket = BonusAt(b, 0, 0);
        ASSERT_TRUE(rocket->Activate(false, false)) << k.what;
        auto targets = RocketTargets(b);
        // With nothing to aim at Activate still returns true: the rocket explodes without sending
        // a flight.
        if (k.toX < 0) {
            EXPECT_TRUE(targets.empty()) << k.what;
        } else {
            ASSERT_EQ(targets.size(), 1u) << k.what;
            EXPECT_EQ(targets[0], std::make_pair(k.toX, k.toY)) << k.what;
            EXPECT_DOUBLE_EQ(rocket->starAlpha, 1.0) << k.what;
        }
        EXPECT_TRUE(rocket->marked) << k.what << ": the rocket explodes all the same";
        EXPECT_EQ(b->samplePlays[M3S_ROCKET_START], 1) << k.what;
    }
}

// A rocket draws five candidates and keeps the farthest. With one coin beside it and one in the
// far corner, a miss means five near draws, a chance of 1 in 32. The twelve seeds are fixed, so
// the outcome repeats from run to run, and one miss is allowed.
TEST(M3Flight, TheFarthestOfFiveDraws)
{
    int far = 0;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        M3Harness h(seed);
        h.Load(Board(7, 4, { { { 0, 0 }, "Bonus=\"2\"" }, { { 1, 0 }, "Coin=\"1\"" }, { { 6, 3 }, "Coin=\"1\"" } }));
        ASSERT_TRUE(h.RunUntilReady());
        BonusAt(h.board.get(), 0, 0)->Activate(false, false);
        auto targets = RocketTargets(h.board.get());
        ASSERT_EQ(targets.size(), 1u);
        if (targets[0] == std::make_pair(6, 3))
            ++far;
    }
    // Five draws out of two miss the far coin once in 32.
    EXPECT_GE(far, 11);
}

TEST(M3Flight, TwoRocketsNeverShareATarget)
{
    // Two coins: one each. One coin: the second rocket finds it taken and
    // aims lower down the list, here at nothing at all.
    for (int coins : { 2, 1 }) {
        M3Harness h;
        std::map<std::pair<int, int>, std::string> cells = { { { 0, 0 }, "Bonus=\"2\"" },
                                                             { { 0, 3 }, "Bonus=\"2\"" },
                                                             { { 6, 3 }, "Coin=\"1\"" } };
        if (coins == 2)
            cells[{ 6, 0 }] = "Coin=\"1\"";
        h.Load(Board(7, 4, cells));
        ASSERT_TRUE(h.RunUntilReady());
        CM3* b = h.board.get();
        // Both rockets are activated before any step, so the first flight still holds its target
        // when the second rocket chooses.
        BonusAt(b, 0, 0)->Activate(false, false);
        BonusAt(b, 0, 3)->Activate(false, false);
        auto targets = RocketTargets(b);
        ASSERT_EQ(targets.size(), size_t(coins));
        if (coins == 2) {
            EXPECT_NE(targets[0], targets[1]);
        }
    }
}

TEST(M3Flight, ARocketBlastsWhereItLands)
{
    M3Harness h;
    h.Load(Board(7, 4, { { { 0, 0 }, "Bonus=\"2\"" }, { { 6, 3 }, "Stone=\"1\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    BonusAt(b, 0, 0)->Activate(false, false);
    ASSERT_EQ(RocketTargets(b).size(), 1u);
    CM3Item* stone = b->CellAt(6, 3)->item.get();
    int frames = 0;
    // The loop ends in the first frame that shows the stone marked, so the pointer is read before
    // the stone can be cleared away.
    while (!stone->marked && frames < 200) {
        h.Step(1);
        ++frames;
    }
    EXPECT_TRUE(stone->marked);
    EXPECT_EQ(stone->removalReason, 'B');
    EXPECT_TRUE(b->CellAt(6, 3)->blastTarget);
    // The impact fades over a third of a second (waiting while a piece
    // falls into the cell), then the record is gone.
    h.Step(21);
    EXPECT_FALSE(RocketTargets(b).empty());
    h.Step(64);
    EXPECT_TRUE(RocketTargets(b).empty());
    ASSERT_TRUE(h.RunUntilCalm());
}

TEST(M3Flight, TheDynamiteBoxSendsFiveDynamites)
{
    M3Harness h;
    h.Load(Board(8, 6, { { { 0, 0 }, "Bonus=\"4\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    BonusAt(b, 0, 0)->Activate(false, false);
    EXPECT_EQ(b->samplePlays[M3S_BONUS_M7], 1);
    // The set folds equal cells together: two dynamites sent to one cell would bring its size
    // below five.
    std::set<std::pair<int, int>> targets;
    for (const auto& f : b->flyingBonuses) {
        EXPECT_EQ(f->kind, M3_FLIGHT_DYNAMITE);
        EXPECT_TRUE(AsStandart(b->CellAt(f->targetX, f->targetY)->item.get())) << "aimed at a piece";
        targets.insert({ f->targetX, f->targetY });
    }
    EXPECT_EQ(targets.size(), 5u) << "five cells, all different";
    ASSERT_TRUE(h.RunUntilCalm());
    int dynamites = 0;
    for (const auto& c : b->cells)
        if (c && BonusKind(c->item.get()) == M3_BONUS_DYNAMITE)
            ++dynamites;
    EXPECT_EQ(dynamites, 5) << "each landing makes a dynamite (and none fell on another's blast)";
}

TEST(M3Flight, ADynamiteWaitsAtACellThatCannotBeSelected)
{
    M3Harness h;
    h.Load(Board(8, 6, { { { 0, 0 }, "Bonus=\"4\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    BonusAt(b, 0, 0)->Activate(false, false);
    ASSERT_FALSE(b->flyingBonuses.empty());
    CM3FlyingBonus* f = b->flyingBonuses[0].get();
    CM3Cell* target = b->CellAt(f->targetX, f->targetY);
    // The flight reaches the cell within the 128 frames below but may not land there while this
    // count is above zero. A landingWait still at 0 is what tells waiting from landing.
    target->pending[M3_PENDING_PASSAGE] = 1; // something crosses the cell
    h.Step(64 * 2);
    EXPECT_FALSE(f->done);
    EXPECT_EQ(f->landingWait, 0.0) << "still waiting";
    target->pending[M3_PENDING_PASSAGE] = 0;
    h.Step(2);
    // Landing starts the wait at 1 s, and two frames after the release a single kDt has been taken
    // off it.
    EXPECT_DOUBLE_EQ(f->landingWait, 1.0 - M3Harness::kDt);
    EXPECT_EQ(target->pendingBonusKind, M3_BONUS_DYNAMITE);
}

TEST(M3Flight, ADynamiteHeldOffForThreeSecondsLandsWithoutMakingOne)
{
    // A beetle never steps while a bonus flies, so a dynamite waiting for
    // the beetle's cell would wait for ever: after 3 s it lands and makes
    // nothing.
    M3Harness h;
    h.Load(Board(8, 6, { { { 0, 0 }, "Bonus=\"4\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    BonusAt(b, 0, 0)->Activate(false, false);
    ASSERT_FALSE(b->flyingBonuses.empty());
    CM3FlyingBonus* f = b->flyingBonuses[0].get();
    CM3Cell* target = b->CellAt(f->targetX, f->targetY);
    target->pending[M3_PENDING_PASSAGE] = 1; // held as a beetle holds it
    // The frame of arrival is noted when the mover is first seen finished, so the measured time
    // leaves out the flight itself. The loop ends when landingWait leaves 0, which is the landing,
    // or after 512 frames.
    int arrivedAt = -1, frame = 0;
    for (; frame < 64 * 8 && f->landingWait == 0; ++frame) {
        if (arrivedAt < 0 && f->mover && f->mover->finished)
            arrivedAt = frame;
        h.Step(1);
    }
    ASSERT_GT(f->landingWait, 0.0) << "landed";
    EXPECT_NEAR((frame - arrivedAt) * M3Harness::kDt, 3.0, 3 * M3Harness::kDt) << "waited 3 s at the cell";
    EXPECT_EQ(target->pendingBonusKind, 0) << "nothing made on a cell it could not take";
    // The landing wait of 1 s has run out by then and the board has dropped the flight, so f must
    // not be used after this step.
    h.Step(66);
    EXPECT_TRUE(b->flyingBonuses.empty()) << "the flight is over";
}

TEST(M3Flight, TheStarStrikesEveryPieceOfTheColourOnce)
{
    // One piece of the colour (the partner) and nineteen or more: the whole
    // chain lasts 1.5 s and 5 s.
    struct Case {
        int extraTargets;
        // The time is 0.2 s for each target plus 1.3 s, at most 5 s: one target gives 1.5, six
        // give 2.5, and nineteen would give 5.1 but are held to 5.
        double seconds;
    } cases[] = { { 0, 1.5 }, { 5, 6 * 0.2 + 1.3 }, { 18, 5.0 }, { 22, 5.0 } };
    for (const Case& k : cases) {
        M3Harness h;
        // Colour 4 (kind '5') only where wanted: a board of kinds 1 to 4
        // with the extra targets on every other cell of rows 0 to 3 and 5
        // (no two in a line), the partner at (1, 4) beside the star.
        M3Level level;
        for (int y = 0; y < 6; ++y) {
            std::string r;
            for (int x = 0; x < 9; ++x)
                r += char('1' + (x + 2 * y) % 4);
            level.rows.push_back(r);
        }
        int placed = 0;
        // Rows 0 to 3 take every other column, shifted by one from row to row, which gives 5 + 4 +
        // 5 + 4 = 18 places; row 5 adds five more, enough for the 22 of the last case. Row 4 is
        // left to the star and its partner. The partner has a piece of its colour above it at (1,
        // 3), but none at (1, 2), so no line of three forms.
        for (int y : { 0, 1, 2, 3, 5 })
            for (int x = y == 5 ? 0 : y % 2; x < 9 && placed < k.extraTargets; x += 2, ++placed)
                level.rows[size_t(y)][size_t(x)] = '5';
        ASSERT_EQ(placed, k.extraTargets);
        level.rows[4][1] = '5';
        level.rows[4][0] = '_';
        level.cellAttrs[{ 0, 4 }] = "Bonus=\"3\"";
        // The refill must not bring the colour back, or the check for leftover pieces at the end
        // would fail. Character '5' is kind 4, as kinds count from 0.
        level.kindAttrs[4] = "chance=\"0\"";
        h.Load(level);
        CM3* b = h.board.get();
        ASSERT_TRUE(h.RunUntilReady()) << k.extraTargets;
        CM3BonusItem* star = BonusAt(b, 0, 4);
        ASSERT_NE(star, nullptr);
        // A swap normally fills in the colour and the partner. Activate is called directly here,
        // so they have to be set first.
        star->starColour = 4;
        star->partnerX = 1;
        star->partnerY = 4;
        ASSERT_TRUE(star->Activate(false, false));
        EXPECT_EQ(b->samplePlays[M3S_BONUS_M6], 1);
        ASSERT_EQ(star->starTargetCount, k.extraTargets + 1);
        EXPECT_EQ(star->starTargets.back(), std::make_pair(1, 4)) << "the partner last";
        int frames = 0;
        while (!star->marked && frames < 64 * 10) {
            h.Step(1);
            ++frames;
        }
        // Each strike waits its interval in whole frames: at most a frame
        // more per strike.
        EXPECT_GE(frames * M3Harness::kDt, k.seconds) << k.extraTargets;
        EXPECT_LE(frames * M3Harness::kDt, k.seconds + (k.extraTargets + 1) * M3Harness::kDt) << k.extraTargets;
        // The sound plays once for each strike, so a piece struck twice would raise the count
        // above the number of targets.
        EXPECT_EQ(b->samplePlays[M3S_LOCKED_AREA_CLEAR], k.extraTargets + 1) << "each struck once";
        ASSERT_TRUE(h.RunUntilCalm());
        for (const auto& c : b->cells)
            if (c) {
                EXPECT_NE(h.ColourAt(c->x, c->y), 4) << "no piece of the colour left " << c->x << "," << c->y;
                EXPECT_FALSE(c->pending[M3_PENDING_EFFECT]);
            }
        EXPECT_EQ(BonusAt(b, 0, 4), nullptr) << "the star went after its last strike";
    }
}

TEST(M3Flight, ASwappedStarStartsItsChain)
{
    M3Harness h;
    h.Load(Board(6, 5, { { { 2, 2 }, "Bonus=\"3\"" } }));
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    // The colour and the number of its pieces are read before the swap, which moves the partner to
    // (2, 2) and the star to (3, 2). The count includes the partner, as the star's target list
    // does.
    int colour = h.ColourAt(3, 2);
    int pieces = 0;
    for (const auto& c : b->cells)
        if (c && h.ColourAt(c->x, c->y) == colour)
            ++pieces;
    h.Swap(2, 2, 3, 2);
    h.Step(12);
    CM3BonusItem* star = BonusAt(b, 3, 2);
    ASSERT_NE(star, nullptr);
    EXPECT_TRUE(star->lightning);
    EXPECT_EQ(star->starColour, colour);
    EXPECT_EQ(star->starTargetCount, pieces);
    EXPECT_EQ(star->starTargets.back(), std::make_pair(2, 2));
}
