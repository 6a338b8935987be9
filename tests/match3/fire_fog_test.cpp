// Fire sources and the spread of fire, fog and black fog.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "effects/particle_system.h"
#include "match3/board_local.h"
#include "match3/items/fire.h"
#include "support/m3_harness.h"

namespace {

// Loads small levels and drives the rules for fire, fog and black fog one call at a time. A test
// fills a hit mask, passes it to the board and reads the delays, counters and requests left on the
// cells. No test steps the harness: time passes through direct Update calls with M3Harness::kDt,
// while level clocks and move numbers are set by hand. SourceAt gives null for an item of another
// type but follows the cell pointer unchecked, so the cell must exist.
CM3FireSourceItem* SourceAt(CM3* b, int x, int y)
{
    CM3Item* it = b->CellAt(x, y)->item.get();
    return CM3Item::GetType(it) == M3_ITEM_FIRE_SOURCE ? static_cast<CM3FireSourceItem*>(it) : nullptr;
}

} // namespace

// Fire climbs one cell a round and a round takes 0.2 s: row 4, next to the source, starts at 0.01,
// row 3 at 0.21 and row 0 at 0.01 + 4 * 0.2 = 0.81. The rows below share the 0.01 start.
TEST(M3Fire, CellsAboveLightOneRoundLaterEachAndCellsBelowAtOnce)
{
    M3Harness h;
    M3Level level;
    // One column of eleven cells with a burning source in the middle.
    level.rows = { "1", "2", "1", "2", "1", "F", "2", "1", "2", "1", "2" };
    level.legend['F'] = "FireSource=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    ASSERT_NE(SourceAt(b, 0, 5), nullptr);
    CM3HitMask mask;
    // Fire enters only cells that are hit, so the mask takes the whole column except the source's
    // own cell.
    for (int y = 0; y < 11; ++y)
        if (y != 5)
            mask.Set(0, y);
    b->ApplyHitsFire(mask, false);
    const double above[5] = { 0.81, 0.61, 0.41, 0.21, 0.01 }; // rows 0 to 4
    for (int y = 0; y < 5; ++y) {
        EXPECT_NEAR(b->CellAt(0, y)->fireStartDelay, above[y], 1e-9) << "row " << y;
        EXPECT_EQ(b->CellAt(0, y)->fireDistance, 5 - y) << "row " << y;
    }
    for (int y = 6; y < 11; ++y) {
        EXPECT_NEAR(b->CellAt(0, y)->fireStartDelay, 0.01, 1e-9) << "row " << y;
        EXPECT_EQ(b->CellAt(0, y)->fireStrength, 3) << "the source's strength";
    }
    EXPECT_EQ(b->fireReach, 5);
}

// Each case hits the one cell right of the source, so the result depends on what that cell holds.
// A start delay above zero marks a lit cell, since even one that lights at once gets 0.01.
TEST(M3Fire, WhatFireDoesNotEnter)
{
    struct Case {
        const char* what;
        std::string right; // the attributes of the cell right of the source
        bool lit;
    } cases[] = {
        { "a piece", "Item=\"2\"", true },
        { "an empty cell", "", true },
        { "a bonus", "Bonus=\"1\"", true },
        { "DisableFire", "Item=\"2\" DisableFire=\"1\"", false },
        { "a stone", "Stone=\"1\"", false },
        { "a coin", "Coin=\"1\"", false },
        { "a box", "Box=\"6\"", false },
        { "a leaf", "Bricks=\"1\"", false },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "121", "2FR", "121" };
        level.legend = { { 'F', "FireSource=\"1\"" }, { 'R', k.right } };
        h.Load(level);
        CM3* b = h.board.get();
        CM3HitMask mask;
        mask.Set(2, 1);
        b->ApplyHitsFire(mask, false);
        EXPECT_EQ(b->CellAt(2, 1)->fireStartDelay > 0, k.lit) << k.what;
    }

    // A wall, a cell outside the hit and the level's end stop it too.
    M3Harness h;
    M3Level level;
    level.rows = { "121", "WF2", "121" };
    level.legend = { { 'F', "FireSource=\"1\"" }, { 'W', "Item=\"2\" RightWall=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3HitMask mask;
    mask.Set(0, 1);
    b->ApplyHitsFire(mask, false);
    EXPECT_EQ(b->CellAt(0, 1)->fireStartDelay, 0.0) << "a wall between";
    EXPECT_EQ(b->CellAt(2, 1)->fireStartDelay, 0.0) << "not hit";
    // Cell (2, 1) now meets the terms of the lit "a piece" case above, so a delay still at zero is
    // due to endState.
    mask.Set(2, 1);
    b->endState = 2;
    b->ApplyHitsFire(mask, false);
    EXPECT_EQ(b->CellAt(2, 1)->fireStartDelay, 0.0) << "the fire is out at the level's end";
}

// The losers in the table are the burning cells beyond eight: 9 gives 1, 11 gives 3, 8 gives none.
// The last two cases keep nine cells burning and change one other condition each.
TEST(M3Fire, ABigFireBurnsOutFasterNearItsSource)
{
    struct Case {
        const char* what;
        int burning;
        bool playerMove;
        double levelClock;
        int losers; // cells that lose a move
    } cases[] = {
        { "nine burning cells after a move", 9, true, 0, 1 },
        { "eleven burning cells", 11, true, 0, 3 },
        { "eight burning cells", 8, true, 0, 0 },
        { "not the player's move", 9, false, 0, 0 },
        { "a level past six minutes", 9, true, 400, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "12121212121", "21212121212" };
        h.Load(level);
        CM3* b = h.board.get();
        for (int x = 0; x < k.burning; ++x) {
            CM3Cell* c = b->CellAt(x, 0);
            c->fireState = 1;
            c->fireMovesLeft = 3;
            c->fireStrength = 3;
            c->fireDistance = x;
        }
        // Half of this reach is 5, which leaves columns 0 to 4 as candidates, enough for the three
        // losers of the largest case.
        b->fireReach = 10;
        b->levelClock = k.levelClock;
        CM3HitMask none;
        b->ApplyHitsFire(none, k.playerMove);
        int lost = 0;
        for (int x = 0; x < k.burning; ++x) {
            int moves = b->CellAt(x, 0)->fireMovesLeft;
            // A loser goes from 3 to 2. A cell charged twice would stand at 1, be left out here
            // and make the total too small.
            if (moves == 2) {
                ++lost;
                EXPECT_LT(x, 5) << k.what << ": only cells nearer than half the reach";
            }
        }
        EXPECT_EQ(lost, k.losers) << k.what;
    }
}

TEST(M3Fire, MovesCountDownAndALineFeedsTheFire)
{
    M3Harness h;
    M3Level level;
    level.rows = { "121", "212" };
    h.Load(level);
    CM3* b = h.board.get();
    CM3Cell* burning = b->CellAt(0, 0);
    burning->fireState = 1;
    burning->fireStrength = 3;
    burning->fireMovesLeft = 3;
    CM3Cell* goingOut = b->CellAt(1, 0);
    goingOut->fireState = 2;
    b->CountDownFire();
    b->CountDownFire();
    EXPECT_EQ(burning->fireMovesLeft, 1);
    // 200 s is past the 180 s limit, so the third countdown leaves the last move in place instead
    // of taking it to 0.
    b->levelClock = 200;
    b->CountDownFire();
    EXPECT_EQ(burning->fireMovesLeft, 1) << "after three minutes moves no longer count";
    CM3HitMask mask;
    mask.Set(0, 0);
    mask.Set(1, 0);
    b->ApplyHitsFire(mask, false);
    EXPECT_EQ(burning->fireMovesLeft, 3) << "a line through a burning cell feeds it";
    EXPECT_NEAR(goingOut->fireStartDelay, 0.01, 1e-9) << "and lights a dying one again";
}

TEST(M3Fire, SourcesCatchFireFromTheirNeighbours)
{
    M3Harness h;
    M3Level level;
    level.rows = { "LU1", "212" };
    level.legend = { { 'L', "FireSource=\"1\"" }, { 'U', "FireSource=\"2\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3FireSourceItem* unlit = SourceAt(b, 1, 0);
    ASSERT_NE(unlit, nullptr);
    int serial = unlit->serial;
    // The first update beside a burning source sets the clock to the full 0.3 s; the updates in
    // the loop run it down until the kind turns from 2 to 1.
    unlit->Update(M3Harness::kDt);
    EXPECT_NEAR(unlit->igniteClock, 0.3, 1e-9);
    for (int i = 0; i < 20 && unlit->kind != 1; ++i)
        unlit->Update(M3Harness::kDt);
    EXPECT_EQ(unlit->kind, 1);
    EXPECT_EQ(unlit->serial, serial + 10000) << "hints see a new item";

    // A fire that reached far and burnt out strengthens every source.
    b->fireReach = 16;
    // No cell is burning, so the reach of 16 stands for a fire that is over. This one source's
    // update raises the steps of both sources and sets the reach back to 0, so the same fire is
    // not counted again.
    unlit->Update(M3Harness::kDt);
    EXPECT_EQ(b->fireReach, 0);
    EXPECT_EQ(SourceAt(b, 0, 0)->steps, 5);
    EXPECT_EQ(unlit->steps, 5);

    EXPECT_TRUE(b->MarkFireSourcesForRemoval());
    EXPECT_TRUE(unlit->marked);
}

TEST(M3Fog, AHitNextToItBlowsTheFogAway)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1F2", "WG1", "2Z2" };
    level.legend = { { 'F', "Item=\"3\" Fog=\"1\"" },
                     { 'W', "Item=\"3\" RightWall=\"1\"" },
                     { 'G', "Item=\"2\" Fog=\"1\"" },
                     { 'Z', "Item=\"3\" Fog=\"1\" Zhuk=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3Cell* fog = b->CellAt(1, 0);
    CM3Cell* walled = b->CellAt(1, 1);
    CM3Cell* beetle = b->CellAt(1, 2);
    EXPECT_TRUE(fog->IsFogged());
    // The hits all lie in column 0, so each fogged cell has a single hit neighbour, the one on its
    // left.
    CM3HitMask mask;
    mask.Set(0, 0);
    mask.Set(0, 1);
    mask.Set(0, 2);
    b->ApplyNeighbourHitsFog(mask);
    EXPECT_TRUE(fog->fogClearRequest);
    EXPECT_FALSE(walled->fogClearRequest) << "a wall between";
    EXPECT_FALSE(beetle->fogClearRequest) << "a beetle under fog keeps it";
    int frames = 0;
    while (fog->IsFogged() && frames < 64) {
        fog->UpdateFog(M3Harness::kDt);
        ++frames;
    }
    EXPECT_NEAR(frames * M3Harness::kDt, 0.3, 2 * M3Harness::kDt) << "free 0.3 s after the fog starts to rise";
    EXPECT_EQ(b->samplePlays[M3S_FOG_DISABLED], 1);
    EXPECT_GT(fog->fogOffset, 0) << "it rises";
    b->ApplyNeighbourHitsFog(mask);
    EXPECT_FALSE(fog->fogClearRequest) << "no second request";
}

// The second argument of UpdateBlackFog is the number of the move, and the counter drops once for
// each new number. A cell cleared in move 1 stands at 10, then at 9 in move 2 and at 0 in move 11,
// when it is closed again.
TEST(M3BlackFog, ClearedByAHitAndDarkAgainTenMovesLater)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1D2", "2W1" };
    level.legend = { { 'D', "Item=\"3\" BlackFog=\"1\"" }, { 'W', "Item=\"3\" BlackFog=\"1\" RightWall=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3Cell* dark = b->CellAt(1, 0);
    CM3Cell* walled = b->CellAt(1, 1);
    EXPECT_TRUE(dark->IsBlackFogClosed());
    CM3HitMask mask;
    mask.Set(0, 0);
    mask.Set(2, 1);
    b->UpdateBlackFog(mask, 1);
    EXPECT_EQ(dark->blackFogCounter, 10);
    EXPECT_EQ(dark->blackFogTarget, 0.0f);
    EXPECT_FALSE(dark->IsBlackFogClosed());
    EXPECT_TRUE(walled->IsBlackFogClosed()) << "a wall between";
    EXPECT_EQ(b->samplePlays[M3S_REMOVE_AURORA], 1);

    CM3HitMask none;
    b->UpdateBlackFog(none, 1);
    EXPECT_EQ(dark->blackFogCounter, 10) << "a cascade in the same move";
    const float targets[10] = { 0.0f, 0.15f, 0.2f, 0.3f, 0.4f, 0.45f, 0.55f, 0.6f, 0.65f, 0.75f };
    for (int move = 2; move <= 11; ++move) {
        b->UpdateBlackFog(none, move);
        EXPECT_EQ(dark->blackFogCounter, 11 - move) << "move " << move;
        EXPECT_EQ(dark->blackFogTarget, targets[move - 2]) << "move " << move;
    }
    EXPECT_TRUE(dark->IsBlackFogClosed());
    // Move 11 has been counted already, yet with the counter at 0 another call takes the target
    // from 0.75 to full darkness.
    b->UpdateBlackFog(none, 11);
    EXPECT_EQ(dark->blackFogTarget, 1.0f);

    // Past three minutes the fog stays away once cleared.
    b->UpdateBlackFog(mask, 12);
    // The clock passes 180 s just after the counter went back to 10. Eighteen moves follow, more
    // than the ten that would close the cell if they counted.
    b->levelClock = 181;
    for (int move = 13; move <= 30; ++move)
        b->UpdateBlackFog(none, move);
    EXPECT_EQ(dark->blackFogCounter, 10);
}

// The target jumps and the alpha follows at its own rate: from 1 to 0 at four per second takes
// 0.25 s. On the way up, at one per second, it reaches 0.95 and takes the last 0.05 in one go.
TEST(M3BlackFog, TheDarknessFollowsItsTarget)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1D2" };
    level.legend = { { 'D', "Item=\"3\" BlackFog=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3Cell* c = b->CellAt(1, 0);
    CParticleDesc endless;
    endless.Lifetime = -1;
    c->blackFogSystem = M3_FireParticles(&endless, 0, 0);
    c->blackFogAlpha = 1.0f;
    c->blackFogTarget = 0.0f;
    int frames = 0;
    while (c->blackFogAlpha > 0 && frames < 64) {
        c->UpdateBlackFog(M3Harness::kDt);
        ++frames;
    }
    EXPECT_NEAR(frames * M3Harness::kDt, 0.25, 2 * M3Harness::kDt) << "it clears at four per second";
    c->blackFogTarget = 1.0f;
    frames = 0;
    while (c->blackFogAlpha < 1 && frames < 128) {
        c->UpdateBlackFog(M3Harness::kDt);
        ++frames;
    }
    EXPECT_NEAR(frames * M3Harness::kDt, 0.95, 2 * M3Harness::kDt) << "and darkens at one per second, snapping at 0.05";
}
