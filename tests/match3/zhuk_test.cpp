// Beetles and the table of flying objects.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/coin.h"
#include "services/resources/texture.h"
#include "support/m3_harness.h"

namespace {

// A 3 by 3 board of pieces with a beetle of the given kind in the middle.
void LoadBeetle(M3Harness& h, int kind, const std::string& extra = "")
{
    M3Level level;
    level.rows = { "121", "2Z2", "121" };
    // The beetle sits on an ordinary piece of kind 1. With 2s on all four sides the board starts
    // without a line that could disturb the beetle.
    level.legend['Z'] = "Item=\"1\" Zhuk=\"" + std::to_string(kind) + "\" " + extra;
    h.Load(level);
}

} // namespace

TEST(M3Zhuk, AppearsThenSleeps)
{
    M3Harness h;
    LoadBeetle(h, 1);
    // The beetle is stored in its cell, so this reference shows each change as the frames run.
    const CM3Zhuk& z = h.board->CellAt(1, 1)->zhuk;
    EXPECT_EQ(z.state, 1);
    EXPECT_EQ(z.lives, 1);
    EXPECT_EQ(z.serial, 1);
    // The speed varies from beetle to beetle, so the test checks a range and not one value.
    EXPECT_GE(z.speed, 25);
    EXPECT_LE(z.speed, 35);
    // 60 frames are 0.94 s and the six after them make 1.03 s, so the change from appearing to
    // sleeping falls at about one second.
    h.Step(60);
    EXPECT_EQ(z.state, 1);
    h.Step(6);
    EXPECT_EQ(z.state, 2);
}

TEST(M3Zhuk, WakesFromAHitNextToItWithNoWallBetween)
{
    // A cell has walls on its right and bottom sides. A wall on the beetle's left or upper side
    // therefore belongs to the neighbour, and the wake test has to look in both cells.
    struct Case {
        const char* what;
        const char* walls; // attributes of the beetle's cell
        std::string neighbourWall; // the neighbour's own wall towards the beetle
        int hx, hy;
        bool wakes;
    } cases[] = {
        { "right", "", "", 2, 1, true },
        { "left", "", "", 0, 1, true },
        { "above", "", "", 1, 0, true },
        { "below", "", "", 1, 2, true },
        { "diagonal", "", "", 2, 2, false },
        { "right, own right wall", "RightWall=\"1\"", "", 2, 1, false },
        { "below, own bottom wall", "BottomBoards=\"1\"", "", 1, 2, false },
        { "left, the left cell's right wall", "", "RightStones=\"1\"", 0, 1, false },
        { "above, the upper cell's bottom wall", "", "BottomWall=\"1\"", 1, 0, false },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "121", "2Z2", "121" };
        level.legend['Z'] = std::string("Item=\"1\" Zhuk=\"1\" ") + k.walls;
        if (!k.neighbourWall.empty())
            level.cellAttrs[{ k.hx, k.hy }] = k.neighbourWall;
        h.Load(level);
        // 70 frames are about 1.09 s, enough for the beetle to finish appearing and fall asleep.
        h.Step(70);
        CM3HitMask mask;
        mask.Set(k.hx, k.hy);
        h.board->WakeZhuks(mask);
        EXPECT_EQ(h.board->CellAt(1, 1)->zhuk.state == 3, k.wakes) << k.what;
    }
}

TEST(M3Zhuk, KindFiveWakesAtAnyHit)
{
    M3Harness h;
    LoadBeetle(h, 5);
    h.Step(70);
    CM3HitMask far;
    // Cell (20, 10) is far outside the three by three board, so nearness plays no part in waking
    // this kind.
    far.Set(20, 10);
    h.board->WakeZhuks(far);
    EXPECT_EQ(h.board->CellAt(1, 1)->zhuk.state, 3);
    // Waking turns kind 5 into kind 1.
    EXPECT_EQ(h.board->CellAt(1, 1)->zhuk.kind, 1);
}

TEST(M3Zhuk, LivesAndDeath)
{
    // hits is also the number of lives: kinds 3 and 4 take four hits, the others one. Kinds 2 and
    // 4 leave a coin.
    struct Case {
        int kind;
        int hits;
        bool leavesCoin;
    } cases[] = { { 1, 1, false }, { 3, 4, false }, { 2, 1, true }, { 4, 4, true }, { 5, 1, false } };
    for (const Case& k : cases) {
        M3Harness h;
        LoadBeetle(h, k.kind);
        CM3* b = h.board.get();
        CM3Cell* c = b->CellAt(1, 1);
        int coins = b->coinsToCollect;
        // Delivers every hit but the last. With four lives the count reads 3, 2, 1. No frame has
        // run yet, so a beetle that is still appearing can be hit too.
        for (int i = 1; i < k.hits; ++i) {
            EXPECT_TRUE(c->HitZhuk(false)) << "kind " << k.kind;
            EXPECT_EQ(c->zhuk.lives, k.hits - i) << "kind " << k.kind;
        }
        EXPECT_TRUE(c->IsZhukActive());
        EXPECT_TRUE(c->HitZhuk(false)) << "kind " << k.kind;
        EXPECT_EQ(c->zhuk.state, 0) << "kind " << k.kind;
        EXPECT_FALSE(c->HasZhuk());
        EXPECT_FALSE(c->HitZhuk(false)) << "nothing left to hit";
        EXPECT_EQ(c->item->type == M3_ITEM_COIN, k.leavesCoin) << "kind " << k.kind;
        // The coin takes the place of the piece in the cell, and the piece moves to the removing
        // list. The target rises by one, so the new coin has to be collected as well.
        if (k.leavesCoin) {
            EXPECT_EQ(CoinValue(c->item.get()), 1);
            EXPECT_EQ(b->coinsToCollect, coins + 1);
            EXPECT_EQ(b->removing.size(), 1u) << "the piece under it is gone";
        }
        EXPECT_TRUE(b->flyingObjectsActive);
        EXPECT_NE(b->flyingObjects[0].anim, nullptr) << "it flies off";
    }
}

TEST(M3Zhuk, DeadBeetlesFlyOffTheScreen)
{
    M3Harness h;
    LoadBeetle(h, 1);
    CM3* b = h.board.get();
    b->CellAt(1, 1)->HitZhuk(true);
    h.Step(1);
    EXPECT_EQ(b->samplePlays[M3S_ZHUK_FLY], 1);
    ASSERT_NE(b->flyingObjects[0].mover, nullptr);
    double x0 = b->flyingObjects[0].x, y0 = b->flyingObjects[0].y;
    h.Step(10);
    EXPECT_TRUE(b->flyingObjects[0].x != x0 || b->flyingObjects[0].y != y0);
    // Six seconds are ample for leaving the screen. An empty anim marks the slot as free for
    // another object.
    h.Step(64 * 6);
    EXPECT_EQ(b->flyingObjects[0].anim, nullptr) << "freed once off the screen";
    EXPECT_FALSE(b->flyingObjectsActive);
}

TEST(M3Zhuk, AFullFlyingTableDropsTheNewOne)
{
    M3Harness h;
    LoadBeetle(h, 1);
    CM3* b = h.board.get();
    // A slot with an animation counts as taken, so dummy animations are enough to fill the table.
    for (CM3FlyingObject& f : b->flyingObjects)
        f.anim = std::make_unique<CSceneAnimation>();
    b->flyingObjectsActive = true;
    CM3Cell* c = b->CellAt(1, 1);
    // The beetle must die and give up its animation even though no slot can take it.
    EXPECT_TRUE(c->HitZhuk(false));
    EXPECT_EQ(c->zhuk.state, 0);
    EXPECT_EQ(c->zhuk.anim, nullptr);
    int used = 0;
    for (const CM3FlyingObject& f : b->flyingObjects)
        used += f.anim != nullptr;
    EXPECT_EQ(used, 100);
}

TEST(M3Zhuk, AnAwakeBeetleTakesOneStepPerMove)
{
    M3Harness h;
    LoadBeetle(h, 5);
    CM3* b = h.board.get();
    h.Step(70);
    // This beetle is of kind 5, which wakes even from an empty mask.
    b->WakeZhuks(CM3HitMask());
    int steps = 0, walking = 0;
    // Counts the change from no walking beetle to a walking one, so a walk that lasts many frames
    // adds one step. It has to run after each frame, or a short walk could be missed.
    auto count = [&]() {
        int w = 0;
        for (const auto& c : b->cells)
            if (c && c->zhuk.state == 4)
                ++w;
        if (w && !walking)
            ++steps;
        walking = w;
    };
    for (int i = 0; i < 64 * 6; ++i) {
        h.Step(1);
        count();
    }
    EXPECT_EQ(steps, 1) << "one step, then it waits for the player";
    EXPECT_EQ(b->samplePlays[M3S_ZHUK_MOVING], 1);
    int beetles = 0, bx = -1, by = -1;
    for (const auto& c : b->cells)
        if (c && c->zhuk.state != 0) {
            ++beetles;
            bx = c->x;
            by = c->y;
        }
    ASSERT_EQ(beetles, 1);
    // The column and row distances add up to 1, which rules out a diagonal step and staying in
    // place.
    EXPECT_EQ(std::abs(bx - 1) + std::abs(by - 1), 1) << "into a neighbouring cell";
    EXPECT_EQ(b->CellAt(1, 1)->zhuk.flag, 0) << "the old cell is free again";

    // Does what a player's move does for the beetles and allows the next step.
    b->CountDownZhuks();
    for (int i = 0; i < 64 * 6; ++i) {
        h.Step(1);
        count();
    }
    EXPECT_EQ(steps, 2) << "another move, another step";
}

// During a step the beetle's data stays in the old cell while the destination carries a flag. The
// clock decides which cell can be hit: at 0.3 the old one, at 0.7 the destination.
TEST(M3Zhuk, AHitOnAWalkingBeetle)
{
    M3Harness h;
    LoadBeetle(h, 3);
    CM3* b = h.board.get();
    CM3Cell* c = b->CellAt(1, 1);
    CM3Cell* dest = b->CellAt(2, 1);
    c->zhuk.state = 4;
    c->zhuk.destX = 2;
    c->zhuk.destY = 1;
    c->zhuk.stateClock = 0.3;
    dest->zhuk.flag = 1;
    EXPECT_TRUE(c->HitZhuk(false)) << "early in the step it is still here";
    EXPECT_EQ(c->zhuk.lives, 3);
    EXPECT_FALSE(dest->HitZhuk(false)) << "not there yet";
    c->zhuk.stateClock = 0.7;
    EXPECT_FALSE(c->HitZhuk(false)) << "late in the step it has left";
    EXPECT_TRUE(dest->IsZhukActive());
    EXPECT_TRUE(dest->HitZhuk(false)) << "the hit on its destination reaches it";
    // The hit on the destination is taken from the lives stored in the old cell.
    EXPECT_EQ(c->zhuk.lives, 2);
    // With true the hit lands although the beetle has already left by the clock. Two such hits
    // take the lives from 2 to 0.
    EXPECT_TRUE(c->HitZhuk(true));
    EXPECT_TRUE(c->HitZhuk(true));
    EXPECT_EQ(c->zhuk.state, 0);
    EXPECT_EQ(dest->zhuk.flag, 0) << "the destination is no longer awaited";
}

TEST(M3Zhuk, Ease)
{
    // The values are elapsed time, duration and result. The start is linear, 0.025 giving half of
    // 0.05; at 0.875 the curve overshoots to 1.111; past the end it stays at 1. 0.4 of 0.8 equals
    // 0.5 of 1, so the ratio counts.
    struct Case {
        double t, d, v;
    } cases[] = { { 0, 1, 0 },         { 0.05, 1, 0.014 }, { 0.025, 1, 0.007 }, { 0.5, 1, 0.5 },
                  { 0.875, 1, 1.111 }, { 1, 1, 1.0 },      { 3, 1, 1.0 },       { 0.4, 0.8, 0.5 } };
    for (const Case& k : cases)
        EXPECT_NEAR(ZhukEase(k.t, k.d), k.v, 1e-9) << k.t << " of " << k.d;
}

TEST(M3Zhuk, WithOneFreeSideTheBeetleAlwaysFindsIt)
{
    // The direction depends on chance, so twenty seeds are tried. Stones close every side but the
    // right, and a wrong first choice must not cost the beetle its step.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        M3Harness h(seed);
        M3Level level;
        level.rows = { "SSS", "SZ1", "SSS" };
        level.legend['S'] = "Stone=\"1\"";
        level.legend['Z'] = "Item=\"2\" Zhuk=\"5\"";
        h.Load(level);
        CM3* b = h.board.get();
        h.Step(70);
        b->WakeZhuks(CM3HitMask());
        h.Step(64 * 3);
        // State 3 is awake and waiting, so the step to the right is complete and no second one has
        // begun.
        EXPECT_EQ(b->CellAt(2, 1)->zhuk.state, 3) << "seed " << seed;
        EXPECT_EQ(b->CellAt(1, 1)->zhuk.state, 0) << "seed " << seed;
    }
}
