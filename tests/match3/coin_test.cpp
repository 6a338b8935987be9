// Coins: taken by lines and blasts, freed forms, halves joining and sliding,
// beetle coins, spins.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"
#include "services/persistence/profiles.h"
#include "support/m3_harness.h"

namespace {

// Coins are tested in two steps that mirror how the board treats them. ApplyHitsCoin turns a mask
// of hit cells into flags on the coins (marked, unlock, joining), which several tests read at once
// without running a frame. Other tests then step the harness, where later updates act on those
// flags, and measure the time with FramesUntil. CoinAt returns a plain pointer to a coin that its
// cell owns, or null when there is no cell or no coin, so tests look the coin up again once it may
// have moved or been destroyed.
CM3CoinItem* CoinAt(CM3* b, int x, int y)
{
    CM3Cell* c = b->CellAt(x, y);
    return c ? AsCoin(c->item.get()) : nullptr;
}

// Frames until test holds, at most limit; -1 when it never does.
template <class F>
int FramesUntil(M3Harness& h, F test, int limit = 64 * 10)
{
    for (int i = 0; i < limit; ++i) {
        // Tested before each step, so a condition that already holds gives 0 and the result is the
        // number of frames really run.
        if (test())
            return i;
        h.Step(1);
    }
    // The loop ends on a step, so one more test is needed for a condition met by the very last
    // frame.
    return test() ? limit : -1;
}

} // namespace

TEST(M3Coin, NeighbouringHits)
{
    struct Case {
        const char* what;
        const char* coin;       // attributes of the coin's cell (1, 1)
        const char* neighbour;  // extra attributes of the hit cell (1, 2), below it
        // The coordinates are column, then row. The coin is at (1, 1), so only (1, 0), (0, 1), (2,
        // 1) and (1, 2) touch it.
        std::vector<std::pair<int, int>> hits;
        bool blastMode;
        bool marked, unlocked;
    } cases[] = {
        { "a gold coin under a hit", "Coin=\"1\"", "", { { 1, 2 } }, false, true, false },
        { "a gold coin beside a hit", "Coin=\"1\"", "", { { 0, 1 } }, false, true, false },
        { "a gold coin two cells from a hit", "Coin=\"1\"", "", { { 1, 3 } }, false, false, false },
        { "a diagonal hit", "Coin=\"1\"", "", { { 2, 2 } }, false, false, false },
        { "a wall between", "Coin=\"1\" BottomWall=\"1\"", "", { { 1, 2 } }, false, false, false },
        { "a fogged coin", "Coin=\"1\" Fog=\"1\"", "", { { 1, 2 } }, false, false, false },
        { "in blast mode", "Coin=\"1\"", "", { { 1, 2 } }, true, false, false },
        { "a dusty coin is freed", "Coin=\"2\"", "", { { 1, 2 } }, false, false, true },
        { "a locked coin stays", "Coin=\"3\"", "", { { 1, 2 } }, false, false, false },
        { "a stoned coin stays", "Coin=\"5\"", "", { { 1, 2 } }, false, false, false },
        { "a frozen coin stays", "Coin=\"6\"", "", { { 1, 2 } }, false, false, false },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        // Four rows, so that (1, 3) exists and can serve as the hit two cells below the coin.
        level.rows = { "123", "2C1", "312", "123" };
        level.legend['C'] = k.coin;
        h.Load(level);
        CM3* b = h.board.get();
        CM3HitMask mask;
        for (auto [x, y] : k.hits)
            mask.Set(x, y);
        // No frame runs between this call and the checks, so they see the flags before any update
        // has acted on them.
        b->ApplyHitsCoin(mask, k.blastMode);
        CM3CoinItem* coin = CoinAt(b, 1, 1);
        ASSERT_NE(coin, nullptr) << k.what;
        EXPECT_EQ(bool(coin->marked), k.marked) << k.what;
        EXPECT_EQ(bool(coin->unlock), k.unlocked) << k.what;
        EXPECT_EQ(b->samplePlays[M3S_BREAK_LEAF], k.unlocked ? 1 : 0) << k.what;
    }
}

TEST(M3Coin, TwoHitsTakeACoinOnce)
{
    M3Harness h;
    M3Level level;
    level.rows = { "123", "2C1", "312" };
    level.legend['C'] = "Coin=\"1\"";
    h.Load(level);
    h.RunUntilReady();
    CM3* b = h.board.get();
    // The total is compared with its earlier value, so the test does not depend on what the
    // profile starts with.
    int totalBefore = h.profiles->GetTotalCoins();
    CM3HitMask mask;
    // Three neighbours are hit and the mask is applied twice, six chances to count the coin; only
    // the first may mark it.
    mask.Set(1, 0);
    mask.Set(0, 1);
    mask.Set(2, 1);
    b->ApplyHitsCoin(mask, false);
    b->ApplyHitsCoin(mask, false);
    h.Step(8);
    // There are two counts: coinsTaken rises when the coin leaves its cell, coinsCollected only
    // when the flying coin is destroyed at the end of its flight.
    EXPECT_EQ(b->coinsTaken, 1);
    EXPECT_EQ(h.profiles->GetTotalCoins(), totalBefore + 1);
    EXPECT_EQ(b->samplePlays[M3S_COIN_TAKEN], 1);
    EXPECT_EQ(b->CellAt(1, 1)->item, nullptr) << "it left its cell";
    // It flies off and is gone within its fade (at most 1.3 s).
    EXPECT_NE(FramesUntil(h, [&] { return b->removing.empty(); }, 90), -1);
    EXPECT_EQ(b->coinsCollected, 1) << "counted when it is destroyed";
}

TEST(M3Coin, ATimedCoinIsNotTaken)
{
    M3Harness h;
    M3Level level;
    level.rows = { "123", "2C1" };
    level.legend['C'] = "Coin=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    // A coin with time left on its countdown ignores hits. No frame runs here, so the countdown is
    // still 0.25 when the mask is applied.
    CoinAt(b, 1, 1)->countdown = 0.25;
    CM3HitMask mask;
    mask.Set(1, 0);
    b->ApplyHitsCoin(mask, false);
    EXPECT_FALSE(CoinAt(b, 1, 1)->marked);
}

TEST(M3Coin, FreedFormsBecomeGoldAndCanThenBeTaken)
{
    struct Case {
        const char* what;
        int value;
        bool serialChanges;
    } cases[] = {
        { "dusty", M3_COIN_DUSTY, false },
        { "stoned", M3_COIN_STONED, false },
        { "frozen", M3_COIN_FROZEN, true },
        { "with a beetle", M3_COIN_BEETLE, true },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "123", "2C1", "312" };
        level.legend['C'] = "Coin=\"" + std::to_string(k.value) + "\"";
        h.Load(level);
        CM3* b = h.board.get();
        CM3CoinItem* coin = CoinAt(b, 1, 1);
        // Frozen and beetle coins get a new serial when they turn to gold; dusty and stoned ones
        // keep theirs.
        int serial = coin->serial;
        // Set directly, because a plain hit frees only the dusty form; stoned and frozen coins
        // ignore it.
        coin->unlock = 1;
        h.Step(1);
        // The coin changes its value in place, so the pointer taken before the step stays good for
        // the rest of the case.
        EXPECT_EQ(coin->value, M3_COIN_GOLD) << k.what;
        EXPECT_EQ(coin->serial != serial, k.serialChanges) << k.what;
        if (k.value == M3_COIN_STONED) {
            EXPECT_EQ(b->samplePlays[M3S_DIRTY_CLEAR], 1) << k.what;
        }
        // A dusty coin flashes a second as it turns; a hit then waits.
        h.Step(64);
        CM3HitMask mask;
        mask.Set(1, 0);
        b->ApplyHitsCoin(mask, false);
        EXPECT_TRUE(coin->marked) << k.what;
    }
}

TEST(M3Coin, AFreeFormWaitsForTheBlastWave)
{
    M3Harness h;
    M3Level level;
    level.rows = { "123", "2C1" };
    level.legend['C'] = "Coin=\"5\"";
    h.Load(level);
    CM3* b = h.board.get();
    b->CellAt(1, 1)->blastTarget = 1;
    b->CellAt(1, 1)->waveDelay = 0.2;
    CoinAt(b, 1, 1)->unlock = 1;
    // Two frames are 0.03 s, well inside the wave's delay of 0.2 s. The 16 after them make 0.28 s
    // in all, past it.
    h.Step(2);
    EXPECT_EQ(CoinAt(b, 1, 1)->value, M3_COIN_STONED);
    h.Step(16);
    EXPECT_EQ(CoinAt(b, 1, 1)->value, M3_COIN_GOLD);
}

TEST(M3Coin, FrozenCoinHoldsTheLevelsEnd)
{
    M3Harness h;
    M3Level level;
    level.rows = { "12C" };
    level.legend['C'] = "Coin=\"6\"";
    h.Load(level);
    CM3* b = h.board.get();
    b->endState = 1;
    // Only the coin is updated, so the end state can have been reset by nothing else.
    CoinAt(b, 2, 0)->Update(M3Harness::kDt);
    EXPECT_EQ(b->endState, 0);
}

TEST(M3Coin, HalvesJoinAfterASwap)
{
    M3Harness h;
    M3Level level;
    // Swapping the first two cells gives 1LR3. The left half then steps from column 1 to column 2,
    // where the gold coin is left and column 1 is empty.
    level.rows = { "L1R3", "2312", "3123" };
    level.legend['L'] = "Coin=\"7\"";
    level.legend['R'] = "Coin=\"8\"";
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    EXPECT_TRUE(b->SwapMakesMove(0, 0, 1, 0)) << "no line, but the halves meet";
    h.Swap(0, 0, 1, 0);
    // The swap takes 1/6 s; the join 0.3 s after it.
    int swapFrames = FramesUntil(h, [&] { return CoinAt(b, 1, 0) && CoinAt(b, 1, 0)->joining; }, 32);
    ASSERT_NE(swapFrames, -1);
    int joinFrames = FramesUntil(h, [&] { return b->coinsJoined == 1; }, 64);
    // One cell takes 0.3 s. Two frames of slack allow for the whole-frame steps and for the frame
    // in which the join is noticed.
    EXPECT_NEAR(joinFrames * M3Harness::kDt, 0.3, 2 * M3Harness::kDt);
    CM3CoinItem* coin = CoinAt(b, 2, 0);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->value, M3_COIN_GOLD);
    EXPECT_FALSE(coin->appear) << "the joined coin shows at once";
    EXPECT_EQ(b->CellAt(1, 0)->item, nullptr);
    EXPECT_EQ(b->samplePlays[M3S_COIN_HALVES_JOINS], 1);
    // The join holds cells of the row while it runs; a flag left behind would keep a cell waiting
    // after the coin is made.
    for (int x = 0; x < 4; ++x)
        EXPECT_FALSE(b->CellAt(x, 0)->pending[M3_PENDING_JOIN]) << x;
}

TEST(M3Coin, AThreeCellSlideTakesNineTenthsOfASecond)
{
    M3Harness h;
    M3Level level;
    // The swap brings the 1 of the second row up to column 3 and makes the first row L1113R. The
    // line in columns 1 to 3 clears, and the 3 in column 4 stops the left half.
    level.rows = { "L1123R", "234152", "345345" };
    level.legend['L'] = "Coin=\"7\"";
    level.legend['R'] = "Coin=\"8\"";
    h.Load(level);
    ASSERT_TRUE(h.RunUntilReady());
    CM3* b = h.board.get();
    h.Swap(3, 0, 3, 1); // 1 1 1 in columns 1 to 3 of the halves' row
    CM3CoinItem* half = CoinAt(b, 0, 0);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(FramesUntil(h, [&] { return half->joining != 0; }, 32), -1);
    EXPECT_EQ(half->joinTargetX, 3) << "up to the piece that was not in the line";
    EXPECT_EQ(half->joinDirection, 1);
    int frames = FramesUntil(h, [&] { return !half->joining; }, 128);
    // Three cells at 0.3 s each.
    EXPECT_NEAR(frames * M3Harness::kDt, 0.9, 2 * M3Harness::kDt);
    // The same object has moved from cell to cell; a slide that does not meet the other half makes
    // no new coin.
    EXPECT_EQ(CoinAt(b, 3, 0), half);
    EXPECT_EQ(CoinValue(b->CellAt(5, 0)->item.get()), M3_COIN_RIGHT) << "the right half had nowhere to go";
}

TEST(M3Coin, WhichWayHalvesSlide)
{
    // One row of pieces and halves; 'o' marks a piece in this turn's line
    // (a cell a half may slide through), 'x' a blast-emptied cell.
    struct Case {
        const char* what;
        const char* row;
        // Directions are 1 for right and -1 for left, and targets are columns. In 1LooR2 the
        // halves stand at 1 and 4 and both head for column 2, one cell for the left half and two
        // for the right. In Loo2R the 2 blocks the right half, so the left one goes alone to
        // column 2.
        int leftDir, leftTarget;   // 0: stays
        int rightDir, rightTarget; // 0: stays
        // The direction the left half has kept from an earlier move; 0 when it has not moved yet.
        int leftPresetDir;
    } cases[] = {
        { "a gap of three is shared", "1LooR2", 1, 2, -1, 2, 0 },
        { "a gap of four is shared", "LoooR", 1, 2, -1, 2, 0 },
        { "only the left half can close in", "Loo2R", 1, 2, 0, 0, 0 },
        { "only the right half can close in", "L2ooR", 0, 0, -1, 2, 0 },
        { "the left half slides away into a cleared line", "ooL2R", -1, 0, 0, 0, 0 },
        { "the right half slides away", "L2Roo", 0, 0, 1, 4, 0 },
        { "into a blast-emptied cell", "xL2R1", -1, 0, 0, 0, 0 },
        { "a half that moved right does not turn back", "ooL2R", 0, 0, 0, 0, 1 },
        { "halves side by side: the right one moves in", "1LR1", 0, 0, -1, 1, 0 },
        { "the wrong way round side by side: both step over", "1RL1", -1, 1, 1, 2, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        std::string row = k.row, cells;
        // The marks of the table become loadable cells: 'o' turns into a piece of colour 1, and
        // 'x' into '_', whose cell is emptied below.
        for (char ch : row)
            cells += ch == 'o' ? '1' : ch == 'x' ? '_' : ch;
        level.rows = { cells };
        level.legend['L'] = "Coin=\"7\"";
        level.legend['R'] = "Coin=\"8\"";
        h.Load(level);
        CM3* b = h.board.get();
        CM3HitMask mask;
        int lx = -1, rx = -1;
        for (int x = 0; x < int(row.size()); ++x) {
            if (row[x] == 'o')
                mask.Set(x, 0);
            if (row[x] == 'x') {
                b->CellAt(x, 0)->item.reset();
                // The blast mark matters as much as the missing item: it is what makes the cell
                // one emptied by a blast.
                b->CellAt(x, 0)->blastTarget = 1;
            }
            if (row[x] == 'L')
                lx = x;
            if (row[x] == 'R')
                rx = x;
        }
        CM3CoinItem* left = CoinAt(b, lx, 0);
        CM3CoinItem* right = CoinAt(b, rx, 0);
        left->joinDirection = k.leftPresetDir;
        b->ApplyHitsCoin(mask, false);
        // The direction counts only while the half is joining. In the preset case joinDirection
        // stays 1 though the half does not move, so reading it alone would report a slide.
        EXPECT_EQ(left->joining ? left->joinDirection : 0, k.leftDir) << k.what;
        // A half that stays has no meaningful target, so the column is compared only for one that
        // moves.
        if (k.leftDir) {
            EXPECT_EQ(left->joinTargetX, k.leftTarget) << k.what;
        }
        EXPECT_EQ(right->joining ? right->joinDirection : 0, k.rightDir) << k.what;
        if (k.rightDir) {
            EXPECT_EQ(right->joinTargetX, k.rightTarget) << k.what;
        }
    }
}

TEST(M3Coin, SharedGapEndsInOneCoin)
{
    M3Harness h;
    M3Level level;
    level.rows = { "L111R" };
    level.legend['L'] = "Coin=\"7\"";
    level.legend['R'] = "Coin=\"8\"";
    h.Load(level);
    CM3* b = h.board.get();
    CM3HitMask mask;
    for (int x = 1; x <= 3; ++x) {
        mask.Set(x, 0);
        // Frames run in this test, so the pieces of the line must really be removed to let the
        // halves through; the mask alone only says which cells were in the line.
        b->CellAt(x, 0)->item->marked = 1;
    }
    b->ApplyHitsCoin(mask, false);
    // Both halves move at once, each two cells at 0.3 s, from columns 0 and 4 to column 2. One
    // after the other they would need 1.2 s.
    int frames = FramesUntil(h, [&] { return b->coinsJoined == 1; }, 64);
    EXPECT_NEAR(frames * M3Harness::kDt, 0.6, 2 * M3Harness::kDt) << "two cells each, side by side";
    int coins = 0;
    for (int x = 0; x < 5; ++x)
        if (CoinAt(b, x, 0)) {
            ++coins;
            EXPECT_EQ(CoinAt(b, x, 0)->value, M3_COIN_GOLD);
        }
    // Counted over the whole row, so a half left over or a second coin made by the other half
    // would show.
    EXPECT_EQ(coins, 1);
}

TEST(M3Coin, TwoPairsInOneRowBothJoin)
{
    // The row's last pair is the one measured for a slide; the first pair,
    // joining since its swap, must still step on and join.
    M3Harness h;
    M3Level level;
    // The first pair is in columns 0 and 1. The second has its halves at 3 and 5 with one piece
    // between them, which the mask and the mark below clear.
    level.rows = { "LR2L1R" };
    level.legend['L'] = "Coin=\"7\"";
    level.legend['R'] = "Coin=\"8\"";
    h.Load(level);
    CM3* b = h.board.get();
    ASSERT_TRUE(b->StartCoinHalvesJoin(0, 0, 1, 0)) << "the first pair, side by side";
    CM3HitMask mask;
    mask.Set(4, 0);
    b->CellAt(4, 0)->item->marked = 1;
    b->ApplyHitsCoin(mask, false);
    // The limit is three seconds. If a pair stalls, the result is -1 and the message tells how
    // many pairs did join.
    int frames = FramesUntil(h, [&] { return b->coinsJoined == 2; }, 64 * 3);
    EXPECT_GE(frames, 0) << "joined " << b->coinsJoined << " of two pairs";
    int coins = 0;
    for (int x = 0; x < 6; ++x)
        if (CM3CoinItem* c = CoinAt(b, x, 0)) {
            ++coins;
            EXPECT_EQ(c->value, M3_COIN_GOLD) << x;
        }
    EXPECT_EQ(coins, 2);
}

TEST(M3Coin, BeetleCoinsGoFreeOneAfterAnotherWhenTheLastBeetleDies)
{
    M3Harness h;
    M3Level level;
    level.rows = { "C1C", "2Z1", "312" };
    level.legend['C'] = "Coin=\"9\"";
    level.legend['Z'] = "Item=\"3\" Zhuk=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    h.Step(70); // the beetle has appeared and sleeps
    CM3CoinItem* a = CoinAt(b, 0, 0);
    CM3CoinItem* c = CoinAt(b, 2, 0);
    h.Step(64);
    EXPECT_EQ(a->value, M3_COIN_BEETLE) << "held while the beetle lives";
    // This is the board's only beetle, so its death is what releases both coins.
    EXPECT_TRUE(b->CellAt(1, 1)->HitZhuk(true));
    // Either coin may be the first, so the delays are sorted before they are compared.
    double d1 = std::min(a->unlockDelay, c->unlockDelay), d2 = std::max(a->unlockDelay, c->unlockDelay);
    EXPECT_NEAR(d1, 0.01, 1e-9);
    // The second coin follows 0.2 s behind the first.
    EXPECT_NEAR(d2, 0.21, 1e-9);
    // The beetle picture fades in half a second after each delay.
    h.Step(int(0.5 * 64) + 4);
    EXPECT_EQ((a->value == M3_COIN_GOLD) + (c->value == M3_COIN_GOLD), 1) << "the first one only";
    // 12 + 2 frames more bring the time to 0.78 s, past the second coin's 0.71 s.
    h.Step(int(0.2 * 64) + 2);
    EXPECT_EQ(a->value, M3_COIN_GOLD);
    EXPECT_EQ(c->value, M3_COIN_GOLD);
    EXPECT_GE(b->samplePlays[M3S_COIN_HALVES_JOINS], 2);
}

TEST(M3Coin, SpinsComeMoreOftenWithFewCoins)
{
    for (int coins : { 3, 12 }) {
        M3Harness h;
        M3Level level;
        std::string row(size_t(coins), 'C');
        level.rows = { row, std::string(size_t(coins), '1') };
        level.legend['C'] = "Coin=\"1\"";
        h.Load(level);
        CM3* b = h.board.get();
        CM3HitMask none;
        // An empty mask hits nothing, but the call also counts the coins on the board, and the
        // spin waits depend on that count.
        b->ApplyHitsCoin(none, false);
        ASSERT_EQ(b->coinsOnBoard, coins);
        CM3CoinItem* coin = CoinAt(b, 0, 0);
        // The wait is chosen anew at each spin, so one reading would say little about its range;
        // twenty are checked.
        for (int spin = 0; spin < 20; ++spin) {
            coin->spinning = 0;
            // Puts the clock at the end of the current wait, so the next update starts a spin and
            // chooses the next wait without running those seconds.
            coin->spinClock = coin->nextSpinWait;
            coin->Update(M3Harness::kDt);
            EXPECT_TRUE(coin->spinning);
            // Three coins wait 2 to 6 s between spins, twelve wait 15 to 25 s.
            if (coins == 3) {
                EXPECT_GE(coin->nextSpinWait, 2.0);
                EXPECT_LE(coin->nextSpinWait, 6.0);
            } else {
                EXPECT_GE(coin->nextSpinWait, 15.0);
                EXPECT_LE(coin->nextSpinWait, 25.0);
            }
        }
    }
}
