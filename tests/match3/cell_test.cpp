// The per-frame update of a cell.
#include <gtest/gtest.h>

#include <string>

#include "effects/particle_system.h"
#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "match3/items/trunk.h"
#include "support/m3_harness.h"

namespace {

// Each test builds a small board, sets a cell's or its item's fields by hand, calls that cell's
// Update with the fixed step of 1/64 s and reads the fields and sample counters back. Driving the
// cell directly keeps the board's own frame from running, so a count of frames measures the cell
// alone. LoadPlain supplies the board: its default rows hold no line of three in either direction,
// and the legend gives letters in the rows their cell attributes.
void LoadPlain(M3Harness& h, const std::map<char, std::string>& legend = {},
               std::vector<std::string> rows = { "123", "231", "312" })
{
    M3Level level;
    level.rows = rows;
    level.legend = legend;
    h.Load(level);
}

} // namespace

TEST(M3Cell, WhatTakesAMarkedItemsPlace)
{
    struct Case {
        const char* what;
        int pendingKind;
        bool creation;
        int type;
        int colour; // of a piece, -1 otherwise
    } cases[] = {
        { "nothing", 0, false, M3_ITEM_NONE, -1 },
        { "a pending bonus", 2, true, M3_ITEM_BONUS, -1 },
        { "a pending bonus without the creation mark", 1, false, M3_ITEM_BONUS, -1 },
        { "the creation mark alone: a piece of colour 0", 0, true, M3_ITEM_STANDART, 0 },
    };
    // A new harness for each case keeps the sample counters and pending marks of one case out of
    // the next.
    for (const Case& k : cases) {
        M3Harness h;
        LoadPlain(h);
        CM3* b = h.board.get();
        // Keep the cell from refilling, so that only the update's own doing shows.
        CM3Cell* c = b->CellAt(1, 1);
        c->item->marked = 1;
        c->pendingBonusKind = k.pendingKind;
        c->bonusCreation = k.creation;
        // The flag goes up when either the kind or the creation mark is set, so the first case
        // runs with nothing pending at all.
        c->pending[M3_PENDING_BONUS] = k.pendingKind || k.creation;
        // Removal takes 0.1 s. Six frames are 0.094 s, just short of it, and the seventh brings
        // 0.109 s, so the swap of items falls in the single update below.
        for (int i = 0; i < 6; ++i)
            c->Update(M3Harness::kDt);
        EXPECT_NE(c->item, nullptr) << k.what << ": not yet after 6/64 s";
        c->Update(M3Harness::kDt);
        EXPECT_EQ(CM3Cell::GetItemType(c), k.type) << k.what;
        EXPECT_FALSE(c->pending[M3_PENDING_BONUS]) << k.what;
        EXPECT_EQ(c->pendingBonusKind, 0) << k.what;
        EXPECT_FALSE(c->bonusCreation) << k.what;
        if (k.type == M3_ITEM_BONUS) {
            EXPECT_EQ(BonusKind(c->item.get()), k.pendingKind) << k.what;
            EXPECT_TRUE(AsBonus(c->item.get())->creating);
            EXPECT_EQ(b->samplePlays[M3S_BONUS_APPEARS], 1);
        }
        if (k.type == M3_ITEM_STANDART) {
            EXPECT_EQ(h.ColourAt(1, 1), k.colour) << k.what;
            EXPECT_DOUBLE_EQ(c->item->countdown, 0.5);
            EXPECT_TRUE(c->item->burst);
        }
        // An emptied cell starts a delay of 0.1 s and has already spent one frame of it in the
        // same update: 0.1 - 1/64 is about 0.084. A cell that received an item has no delay.
        EXPECT_NEAR(c->flightDelay, k.type == M3_ITEM_NONE ? 0.1 - M3Harness::kDt : 0.0, 1e-9) << k.what;
    }
}

TEST(M3Cell, ATrunkLeavesItsProduct)
{
    M3Harness h;
    LoadPlain(h, { { 'T', "Trunk=\"1\" Param=\"Coin=1 x=1 y=1\"" } }, { "1T3", "231" });
    CM3Cell* c = h.board->CellAt(1, 0);
    // The cast is unchecked and holds only because the legend's T puts a trunk in this cell.
    auto* trunk = static_cast<CM3TrunkItem*>(c->item.get());
    auto coin = std::make_unique<CM3CoinItem>();
    coin->SetValue(1);
    // The trunk owns its product until it is removed; the cell then takes it over and has to stamp
    // its own coordinates on it, which the last two checks read.
    trunk->pendingItem = std::move(coin);
    trunk->marked = 1;
    for (int i = 0; i < 7; ++i)
        c->Update(M3Harness::kDt);
    ASSERT_EQ(CM3Cell::GetItemType(c), M3_ITEM_COIN);
    EXPECT_EQ(c->item->cellX, 1);
    EXPECT_EQ(c->item->cellY, 0);
}

TEST(M3Cell, AMarkedItemWaitsForTheBlastWave)
{
    M3Harness h;
    LoadPlain(h);
    CM3Cell* c = h.board->CellAt(1, 1);
    c->item->marked = 1;
    c->blastTarget = 1;
    c->waveDelay = 0.2;
    // The end clock is set far beyond the 20 frames expected, so the wave cannot end before the
    // item has gone.
    c->waveEnd = 1.0;
    int frames = 0;
    // 0.2 s is 12.8 frames, so the wave takes 13, and 0.1 s is 6.4 frames, so the removal takes 7.
    // The limit of 64 turns an item that stays into a failed check instead of an endless loop.
    while (c->item && frames < 64) {
        c->Update(M3Harness::kDt);
        ++frames;
    }
    EXPECT_EQ(frames, 13 + 7) << "0.2 s of wave, then 0.1 s of removal";
}

TEST(M3Cell, TheWaveShakesTheNeighboursAndEnds)
{
    M3Harness h;
    LoadPlain(h, { { 'W', "Item=\"3\" RightWall=\"1\"" } }, { "123", "W31", "312" });
    CM3* b = h.board.get();
    CM3Cell* c = b->CellAt(1, 1);
    c->blastTarget = 1;
    c->waveDelay = 0.05;
    c->waveEnd = 0.2;
    // Four frames are 0.0625 s, past the delay of 0.05 s but short of the end at 0.2 s, so the
    // neighbours already shake while the cell is still a blast target.
    for (int i = 0; i < 4; ++i)
        c->Update(M3Harness::kDt);
    EXPECT_TRUE(AsStandart(b->CellAt(1, 0)->item.get())->shake);
    EXPECT_TRUE(AsStandart(b->CellAt(2, 1)->item.get())->shake);
    EXPECT_FALSE(AsStandart(b->CellAt(0, 1)->item.get())->shake) << "a wall between";
    EXPECT_FALSE(AsStandart(b->CellAt(2, 2)->item.get())->shake) << "not a neighbour";
    EXPECT_TRUE(c->blastTarget);
    for (int i = 0; i < 8; ++i)
        c->Update(M3Harness::kDt);
    EXPECT_FALSE(c->blastTarget) << "over once the end clock has run down";
}

TEST(M3Cell, IceFormsThenBreaksUnderALine)
{
    M3Harness h;
    LoadPlain(h, { { 'F', "Item=\"1\" Frozen=\"1\"" } }, { "1F1", "232", "323" });
    CM3* b = h.board.get();
    // The row 1F1 is a ready line, so the test drives the cell by hand.
    CM3Cell* c = b->CellAt(1, 0);
    // Forming the ice takes slightly more than a second: it must be absent after these 64 frames
    // and present within the next four.
    for (int i = 0; i < 64; ++i) {
        c->Update(M3Harness::kDt);
        EXPECT_TRUE(b->notReady) << "the player waits for the ice";
    }
    EXPECT_FALSE(c->ice);
    for (int i = 0; i < 4 && !c->ice; ++i)
        c->Update(M3Harness::kDt);
    EXPECT_TRUE(c->ice);
    EXPECT_FALSE(c->frozen);
    EXPECT_EQ(b->samplePlays[M3S_SPAWN_ICE], 1);
    EXPECT_FALSE(b->IsCellMovable(1, 0)) << "ice holds the piece";

    // A line through the iced cell takes the piece and breaks the ice.
    b->ProcessHits();
    // ProcessHits only leaves marks on the cell and its piece; the ice breaks, with its sound and
    // debris, in the cell's next update.
    EXPECT_TRUE(c->iceHit);
    EXPECT_TRUE(c->item->marked);
    c->Update(M3Harness::kDt);
    EXPECT_FALSE(c->ice);
    EXPECT_EQ(b->samplePlays[M3S_BREAK_ICE], 1);
    EXPECT_EQ(b->debris.size(), 1u);
}

TEST(M3Cell, NoWaitForIceOnceTheFirstMoveIsMade)
{
    M3Harness h;
    LoadPlain(h, { { 'F', "Item=\"1\" Frozen=\"1\"" } }, { "1F3", "231", "312" });
    CM3* b = h.board.get();
    CM3Cell* c = b->CellAt(1, 0);
    AsStandart(c->item.get())->flyIn = false; // the piece has landed
    c->Update(M3Harness::kDt);
    EXPECT_TRUE(b->notReady);
    b->movesMade = 1;
    // Cleared by hand, so that a true value after the next update could only come from that
    // update.
    b->notReady = false;
    c->Update(M3Harness::kDt);
    EXPECT_FALSE(b->notReady);
}

TEST(M3Cell, FireBurnsItsMovesThenGoesOut)
{
    // An endless effect stands for the fire's particles.
    CParticleDesc endless;
    // Declared before the harness of each case, so the descriptor outlives the board that points
    // to it.
    endless.Lifetime = -1;
    struct Case {
        const char* what;
        int moves;
        int endState;
        double outAfter; // seconds of burning before it goes out, about
    } cases[] = {
        { "no moves left: out after a second", 0, 1, 1.0 },
        { "the level's end: out after the burn-out delay", 3, 2, 0.8 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        LoadPlain(h);
        CM3* b = h.board.get();
        b->particleDescs[M3P_CELLS_ON_FIRE_1] = &endless;
        b->particleDescs[M3P_CELLS_ON_FIRE_2] = &endless;
        CM3Cell* c = b->CellAt(1, 1);
        c->fireStrength = k.moves;
        // Shorter than one frame of 0.0156 s, so the first update already lights the fire.
        c->fireStartDelay = 0.01;
        b->endState = k.endState;
        c->Update(M3Harness::kDt);
        EXPECT_EQ(c->fireState, 1) << k.what;
        EXPECT_EQ(c->fireMovesLeft, k.moves) << k.what;
        EXPECT_EQ(b->samplePlays[M3S_FIRE_APPEARS], 1) << k.what;
        double t = 0;
        // State 1 is burning. The second case still has three moves left, so there it is the end
        // state that puts the fire out, not the moves.
        while (c->fireState == 1 && t < 5) {
            c->Update(M3Harness::kDt);
            t += M3Harness::kDt;
        }
        EXPECT_NEAR(t, k.outAfter, 0.05) << k.what;
        EXPECT_EQ(c->fireState, 2) << k.what;
        c->Update(M3Harness::kDt);
        EXPECT_EQ(c->fireState, 0) << k.what << ": gone with its particles";
    }
}

TEST(M3Cell, FadesGlowsAndTheReleaseClock)
{
    M3Harness h;
    LoadPlain(h, { { 'T', "Item=\"1\" Tiles=\"1\"" } }, { "T23", "231", "312" });
    CM3* b = h.board.get();
    // Lets the piece on the tile clear it, the condition for the pulse checked below.
    b->kinds[0].removeTile[0] = 1;
    CM3Cell* c = b->CellAt(0, 0);
    c->hitGlowState = 1;
    // The clock has to gain 0.6 to pass 1.1.
    c->releaseClock = 0.5;
    c->pending[M3_PENDING_BONUS] = 1;
    for (int i = 0; i < 7; ++i)
        c->Update(M3Harness::kDt);
    EXPECT_EQ(c->hitGlowState, -1) << "the hit glow rises in 0.1 s";
    EXPECT_DOUBLE_EQ(c->hitGlow, 1.0);
    EXPECT_GT(c->tilePulse, 0.2) << "the tile pulses under a piece that clears it";
    for (int i = 0; i < 14; ++i)
        c->Update(M3Harness::kDt);
    EXPECT_FALSE(c->pending[M3_PENDING_BONUS]) << "released once the clock passes 1.1";
    EXPECT_EQ(c->releaseClock, 0.0);

    c->tile = 0;
    // Sixteen frames are a quarter of a second, half of the fade, so the alpha has come down from
    // 1 to 0.5.
    for (int i = 0; i < 16; ++i)
        c->Update(M3Harness::kDt);
    EXPECT_NEAR(c->tileAlpha, 0.5, 1e-9) << "a cleared tile fades out in half a second";
}
