// The turn step: lines into hits, chains, tiles, samples, board walls and
// the bonuses long lines leave.
#include <gtest/gtest.h>

#include <string>

#include "match3/board_local.h"
#include "match3/items/bonus.h"
#include "match3/items/bonus_flight.h"
#include "match3/items/standart.h"
#include "match3/items/stump.h"
#include "support/m3_harness.h"

// A chained piece counts towards a line, but the hit takes off its chain instead of the piece. The
// row reads as three of kind 0 with the chain in the middle, so one line is made, the two ends are
// marked and the middle piece lives on.
TEST(M3Hits, AChainOnlyBreaks)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1C1", "232" };
    level.legend['C'] = "Item=\"1\" Chain=\"1\" BottomBoards=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    // The raw pointer stays usable after the hit pass because the chained piece is not removed
    // from its cell.
    CM3Item* chained = b->CellAt(1, 0)->item.get();
    int serial = chained->serial;
    b->ProcessHits();
    EXPECT_FALSE(chained->chained);
    EXPECT_FALSE(chained->marked) << "the chained piece stays";
    // Breaking the chain moves the serial up by 10000, so a serial noted before the hit no longer
    // matches this piece.
    EXPECT_EQ(chained->serial, serial + 10000);
    EXPECT_TRUE(b->CellAt(0, 0)->item->marked);
    EXPECT_TRUE(b->CellAt(2, 0)->item->marked);
    EXPECT_EQ(b->samplePlays[M3S_CHAIN_CLEAR], 1);
    EXPECT_EQ(b->debris.size(), 1u) << "the chain's pieces fly";
    // The chained cell left the mask: the boards wall under it stays.
    EXPECT_EQ(b->CellAt(1, 0)->bottomWall.fade, 0.0);
    EXPECT_EQ(b->linesMade, 1);
}

// Both upper rows are lines over tiles, but only kind 0 has the tile in its attributes. The kind 1
// pieces are still marked, so a hit on a piece and the clearing of the tile under it are decided
// separately.
TEST(M3Hits, TilesAreClearedByTheKindsThatListThem)
{
    M3Harness h;
    M3Level level;
    level.rows = { "AAA", "BBB", "2C2" };
    level.legend['A'] = "Item=\"1\" Tiles=\"1\"";
    level.legend['B'] = "Item=\"2\" Tiles=\"1\"";
    level.legend['C'] = "Item=\"3\"";
    // Legend items count from 1 and kindAttrs from 0, so entry 0 belongs to the pieces written as
    // Item="1".
    level.kindAttrs[0] = "remove_tile1=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    b->ProcessHits();
    for (int x = 0; x < 3; ++x) {
        EXPECT_FALSE(b->CellAt(x, 0)->tile) << "kind 0 lists the tile";
        EXPECT_TRUE(b->CellAt(x, 1)->tile) << "kind 1 does not";
        EXPECT_TRUE(b->CellAt(x, 1)->item->marked);
    }
    EXPECT_EQ(b->samplePlays[M3S_TILE_COLLECTED], 3);
    // ASSERT ends the test here on a wrong size, because the next lines index the first element.
    ASSERT_EQ(b->flyingBonuses.size(), 3u) << "a spark per cleared tile";
    EXPECT_EQ(b->flyingBonuses[0]->kind, M3_FLIGHT_TILE);
    EXPECT_EQ(b->flyingBonuses[0]->tileValue, 1);
}

// Overlapping triples are counted, not runs: 1111 holds one triple starting at x = 0 and another
// at x = 1, which makes 2.
TEST(M3Hits, LinesCountTriples)
{
    M3Harness h;
    M3Level level;
    level.rows = { "1111", "2323" };
    h.Load(level);
    h.board->ProcessHits();
    EXPECT_EQ(h.board->linesMade, 2) << "four in a row count 2";
}

// The line covers x = 1 to 3 of the top row. L is of another kind and not hit, yet its right wall
// borders the hit cell A and breaks too. That gives two broken walls, and so two samples and two
// debris entries.
TEST(M3Hits, BoardsWallsBreakOnceAndOthersStay)
{
    M3Harness h;
    M3Level level;
    level.rows = { "LABD", "2323", "_W__" };
    level.legend['L'] = "Item=\"2\" RightBoards=\"1\"";
    level.legend['A'] = "Item=\"1\" BottomBoards=\"1\"";
    level.legend['B'] = "Item=\"1\" BottomStones=\"1\"";
    level.legend['D'] = "Item=\"1\" RightWall=\"1\"";
    level.legend['W'] = "BottomBoards=\"1\"";
    h.Load(level);
    CM3* b = h.board.get();
    b->ProcessHits();
    EXPECT_EQ(b->linesMade, 1);
    // A fade of 1.0 marks a wall that has just broken, while an untouched wall stays at 0.0. The
    // broken wall counts as gone only after the steps below have run the fade out.
    EXPECT_EQ(b->CellAt(0, 0)->rightWall.fade, 1.0) << "the left neighbour's boards";
    EXPECT_EQ(b->CellAt(1, 0)->bottomWall.fade, 1.0) << "the cell's own boards";
    EXPECT_EQ(b->CellAt(2, 0)->bottomWall.fade, 0.0) << "stones stay";
    EXPECT_EQ(b->CellAt(3, 0)->rightWall.fade, 0.0) << "a plain wall stays";
    EXPECT_EQ(b->CellAt(1, 2)->bottomWall.fade, 0.0) << "not next to a hit";
    EXPECT_EQ(b->samplePlays[M3S_BOX_EXPLOSION], 2);
    EXPECT_EQ(b->debris.size(), 2u);
    b->ApplyHits(CM3HitMask());
    // A broken wall fades away in about 1/30 s.
    h.Step(3);
    EXPECT_FALSE(b->CellAt(0, 0)->HasRightWall());
    EXPECT_FALSE(b->CellAt(1, 0)->HasBottomWall());
    EXPECT_TRUE(b->CellAt(2, 0)->HasBottomWall());
    EXPECT_TRUE(b->CellAt(3, 0)->HasRightWall());
}

TEST(M3Hits, TheLineSample)
{
    struct Case {
        const char* what;
        bool playerSwap;
        bool stump;
        int sample;
    } cases[] = {
        { "a cascade", false, false, M3S_SECOND_COLLAPSE },
        { "the player's line", true, false, M3S_COLLAPSE3A },
        { "a colour a stump wants", true, true, M3S_COLLAPSE_TO_STUMP },
    };
    // Each case gets a new harness, since samplePlays adds up on the board and would carry over.
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { k.stump ? "111S" : "111_", "2323" };
        level.legend['S'] = "Stump=\"2\" NeededItem=\"1\" Count=\"5\"";
        h.Load(level);
        CM3* b = h.board.get();
        if (k.stump)
            static_cast<CM3StumpItem*>(b->CellAt(3, 0)->item.get())->wanting = true;
        if (k.playerSwap) {
            // lastSwap holds two cells as x, y pairs, here (1, 0) and (1, 1), and justSwapped has
            // one flag for each. Only the first cell lies in the line, so only its flag is used up
            // by the hit pass.
            b->lastSwap[0] = 1;
            b->lastSwap[1] = 0;
            b->lastSwap[2] = 1;
            b->lastSwap[3] = 1;
            b->justSwapped[0] = b->justSwapped[1] = 1;
        }
        b->ProcessHits();
        // All three samples are checked so that exactly one plays: the stump case is also a
        // player's swap, yet the ordinary line sample must stay silent.
        for (int s : { M3S_SECOND_COLLAPSE, M3S_COLLAPSE3A, M3S_COLLAPSE_TO_STUMP })
            EXPECT_EQ(b->samplePlays[s], s == k.sample ? 1 : 0) << k.what;
        if (k.playerSwap) {
            EXPECT_TRUE(b->CellAt(1, 0)->item->movedByPlayer) << k.what;
            EXPECT_FALSE(b->justSwapped[0]) << k.what;
            EXPECT_TRUE(b->justSwapped[1]) << k.what << ": the other cell was not in the line";
        }
    }
}

// With the player's piece in the group, four give kind 1 and five give kind 2, placed at that
// piece. The L counts five because its row and column of three share the corner: 3 + 3 - 1. A
// cascade of four leaves nothing, and one of seven gives kind 2 unless the colour is 0.
TEST(M3Hits, BonusCreation)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int playerX, playerY; // -1: a cascade
        int kind;             // 0: none
        int atX, atY;         // -1: any of the group
    } cases[] = {
        { "four with the player's piece", { "1111", "2323" }, 2, 0, 1, 2, 0 },
        { "five with the player's piece", { "11111", "23232" }, 0, 0, 2, 0, 0 },
        { "an L of five with the player's piece", { "111", "122", "123" }, 0, 2, 2, 0, 2 },
        { "three with the player's piece", { "111", "232" }, 1, 0, 0, 0, 0 },
        { "four in a cascade", { "2222", "3131" }, -1, -1, 0, 0, 0 },
        { "seven in a cascade", { "2222222", "3131313" }, -1, -1, 2, -1, 0 },
        { "seven of colour 0 in a cascade", { "1111111", "3232323" }, -1, -1, 0, 0, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        h.Load(level);
        CM3* b = h.board.get();
        if (k.playerX >= 0) {
            b->lastSwap[0] = k.playerX;
            b->lastSwap[1] = k.playerY;
            b->justSwapped[0] = 1;
        }
        b->ProcessHits();
        int found = 0, fx = -1, fy = -1;
        // The whole board is scanned, so a second or misplaced bonus fails the count as well.
        for (const auto& c : b->cells)
            if (c && c->pendingBonusKind) {
                ++found;
                fx = c->x;
                fy = c->y;
                EXPECT_EQ(c->pendingBonusKind, k.kind) << k.what;
                EXPECT_TRUE(c->bonusCreation) << k.what;
            }
        EXPECT_EQ(found, k.kind ? 1 : 0) << k.what;
        if (k.kind && k.atX >= 0) {
            EXPECT_EQ(fx, k.atX) << k.what;
            EXPECT_EQ(fy, k.atY) << k.what;
        }
        // A bonus from a cascade also queues an effect on its cell and plays the star sample.
        if (k.kind && k.playerX < 0) {
            EXPECT_TRUE(b->CellAt(fx, fy)->pending[M3_PENDING_EFFECT]) << k.what;
            EXPECT_EQ(b->samplePlays[M3S_STAR_APPEARS], 1) << k.what;
        }
        if (!k.kind)
            continue;
        // The cell update makes the bonus once the piece has gone.
        h.Step(8);
        // The item is read from the cell again after the steps, since the bonus has taken the
        // place of the matched piece.
        const CM3BonusItem* bonus = AsBonus(b->CellAt(fx, fy)->item.get());
        ASSERT_NE(bonus, nullptr) << k.what;
        EXPECT_EQ(bonus->kind, k.kind) << k.what;
        EXPECT_FALSE(b->CellAt(fx, fy)->pendingBonusKind) << k.what;
        EXPECT_FALSE(b->CellAt(fx, fy)->bonusCreation) << k.what;
        EXPECT_EQ(b->samplePlays[M3S_BONUS_APPEARS], 1) << k.what;
    }
}

// The board has no line, so it is the deferred flag that makes the hit pass fire the dice.
// Activate with these arguments only sets that flag, and the pass then clears it and activates the
// piece.
TEST(M3Hits, DeferredBonusFiresAtTheNextHitPass)
{
    M3Harness h;
    M3Level level;
    level.rows = { "B1", "23" };
    level.legend['B'] = "Bonus=\"5\"";
    h.Load(level);
    CM3* b = h.board.get();
    auto* dice = AsBonus(b->CellAt(0, 0)->item.get());
    ASSERT_NE(dice, nullptr);
    dice->Activate(true, false);
    EXPECT_TRUE(dice->deferred);
    b->ProcessHits();
    EXPECT_FALSE(dice->deferred);
    EXPECT_TRUE(dice->activated);
    EXPECT_TRUE(b->forcedShuffle) << "a fired dice asks for a shuffle";
}

TEST(M3Hits, ItemsAreFoundBySerial)
{
    M3Harness h;
    M3Level level;
    level.rows = { "12", "21" };
    h.Load(level);
    CM3* b = h.board.get();
    int serial = b->CellAt(1, 1)->item->serial;
    // Starting at -1 shows that the lookup itself writes the position.
    int x = -1, y = -1;
    EXPECT_EQ(b->FindItemBySerial(serial, &x, &y), b->CellAt(1, 1)->item.get());
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    b->CellAt(1, 1)->item->Remove();
    // The position pointers may be null when only the item is wanted. The removed piece is no
    // longer found, although the board still has one entry in its removing list.
    EXPECT_EQ(b->FindItemBySerial(serial, nullptr, nullptr), nullptr) << "gone from the board";
    EXPECT_EQ(b->removing.size(), 1u);
}
