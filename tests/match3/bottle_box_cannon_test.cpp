// Bottles and their burst, boxes and their shields, cannons and their
// balls, and the debris effect.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "effects/particle_system.h"
#include "match3/board_local.h"
#include "match3/items/bottle.h"
#include "match3/items/box.h"
#include "match3/items/cannon.h"
#include "match3/items/debris.h"
#include "match3/items/kaplja.h"
#include "services/resources/texture.h"
#include "support/m3_harness.h"

namespace {

// A bottle on (2, 1) and (2, 2) among pieces that make no line.
M3Level BottleLevel(const std::map<char, std::string>& legend = {})
{
    // The bottle fills column 2 in rows 1 and 2, and the letters a to f mark the six cells that
    // touch it. The digits are chosen so that no three equal pieces stand in line, since a match
    // at the start would change the cells the tests look at.
    M3Level level;
    level.rows = { "12a45", "2bBc3", "3dBe4", "13f24", "24153" };
    level.legend = { { 'B', "Bottle=\"1\"" } };
    // The six cells round the bottle hold pieces unless the case says else.
    const std::map<char, std::string> pieces = { { 'a', "Item=\"3\"" }, { 'b', "Item=\"1\"" },
                                                 { 'c', "Item=\"4\"" }, { 'd', "Item=\"2\"" },
                                                 { 'e', "Item=\"5\"" }, { 'f', "Item=\"5\"" } };
    // A case overrides a letter by giving its whole attribute string, so the piece has to be named
    // again along with the wall: b with a wall is Item 1 plus RightWall 1. Only the six letters
    // are looked up, so an entry for another letter is ignored here.
    for (const auto& p : pieces)
        level.legend[p.first] = legend.count(p.first) ? legend.at(p.first) : p.second;
    return level;
}

// The cast is unchecked and the cell is dereferenced at once, so the caller must name a cell that
// really holds a bottle item. Each of the two bottle cells has its own item, and the top flag
// tells them apart.
CM3BottleItem* TopOfBottleAt(CM3* b, int x, int y)
{
    return static_cast<CM3BottleItem*>(b->CellAt(x, y)->item.get());
}

// Fits BottleLevel only, where the upper half is on (2, 1). A level with its bottle elsewhere has
// to go through TopOfBottleAt.
CM3BottleItem* TopOfBottle(CM3* b)
{
    return TopOfBottleAt(b, 2, 1);
}

} // namespace

// Each case loads a fresh board, fills the bottle by hand, steps to the very frame of the burst
// and then compares the six cells with the letters in spared.
TEST(M3Bottle, TheBurstHitsTheSixCellsRoundItUnlessAWallOrAShieldFacesIt)
{
    // The six cells: a (2, 0) above, f (2, 3) below, b (1, 1) and d (1, 2)
    // on the left, c (3, 1) and e (3, 2) on the right.
    struct Case {
        const char* what;
        // Box values 1 to 4 put the shield on the right, top, left and bottom. Cell e lies to the
        // right of the bottle, so Box 3 turns its shield to the burst and Box 1 turns it away.
        std::map<char, std::string> legend;
        // Both bottle cells share the letter B, so a wall given in the legend would land on both.
        // Attributes keyed by (x, y) reach just one of them, here the lower cell (2, 2).
        std::map<std::pair<int, int>, std::string> cellAttrs;
        const char* spared; // the cells the burst does not reach
    } cases[] = {
        { "nothing in the way", {}, {}, "" },
        { "a wall left of the upper bottle cell", { { 'b', "Item=\"1\" RightWall=\"1\"" } }, {}, "b" },
        { "a wall right of the lower bottle cell", {}, { { { 2, 2 }, "RightWall=\"1\"" } }, "e" },
        { "a wall under the lower bottle cell", {}, { { { 2, 2 }, "BottomStones=\"1\"" } }, "f" },
        { "a wall under the cell above", { { 'a', "Item=\"3\" BottomWall=\"1\"" } }, {}, "a" },
        { "a shield facing the bottle from the right", { { 'e', "Box=\"3\"" } }, {}, "e" },
        { "a shield facing away on the right", { { 'e', "Box=\"1\"" } }, {}, "" },
        { "a shield facing the bottle from the left", { { 'd', "Box=\"1\"" } }, {}, "d" },
        { "a shield facing the bottle from above", { { 'a', "Box=\"4\"" } }, {}, "a" },
        { "a shield facing the bottle from below", { { 'f', "Box=\"2\"" } }, {}, "f" },
        { "a shield below facing down", { { 'f', "Box=\"4\"" } }, {}, "" },
    };
    // Gives the place of each letter in BottleLevel. It must be kept in step with the rows there,
    // or the checks below would look at the wrong cells.
    const std::map<char, std::pair<int, int>> where = { { 'a', { 2, 0 } }, { 'f', { 2, 3 } }, { 'b', { 1, 1 } },
                                                        { 'd', { 1, 2 } }, { 'c', { 3, 1 } }, { 'e', { 3, 2 } } };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level = BottleLevel(k.legend);
        level.cellAttrs = k.cellAttrs;
        h.Load(level);
        CM3* b = h.board.get();
        ASSERT_TRUE(h.RunUntilReady()) << k.what;
        CM3BottleItem* top = TopOfBottle(b);
        ASSERT_TRUE(top->top) << k.what;
        EXPECT_FALSE(static_cast<CM3BottleItem*>(b->CellAt(2, 2)->item.get())->top) << k.what;
        // The count is set on the upper half, which drives the burst for both halves. No drops
        // have to fall for this, so the time measured below is the swelling alone.
        top->drops = 3;
        int frames = 0;
        // The loop ends on the first frame that marks the bottle, because the marks and sample
        // counts below are read at that moment. The limit of 64 frames keeps a bottle that does
        // not burst from hanging the test, and the assertion after it reports that case.
        while (!top->marked && frames < 64) {
            h.Step();
            ++frames;
        }
        ASSERT_TRUE(top->marked) << k.what;
        EXPECT_NEAR(frames * M3Harness::kDt, 0.5, 0.05) << k.what << ": the bottle swells for half a second";
        EXPECT_TRUE(b->CellAt(2, 2)->item->marked) << k.what << ": its lower part goes too";
        for (const auto& w : where) {
            const CM3Cell* c = b->CellAt(w.second.first, w.second.second);
            // With spared set to "b", the search finds b and the cell must be untouched, while a,
            // c, d, e and f must be hit. An empty string finds no letter, so all six cells must be
            // hit.
            bool spared = std::string(k.spared).find(w.first) != std::string::npos;
            EXPECT_EQ(c->item->marked != 0, !spared) << k.what << ": cell " << w.first;
            // The burst leaves two traces on a cell, the mark on its item and the blast target on
            // the cell itself. A wall or a facing shield has to hold back both.
            EXPECT_EQ(c->blastTarget != 0, !spared) << k.what << ": cell " << w.first;
        }
        EXPECT_EQ(b->samplePlays[M3S_ROCKET_START], 1) << k.what;
        EXPECT_EQ(b->samplePlays[M3S_BREAK_ICE], 1) << k.what;
        // Stepping on past the burst shows that the drop count of 3 does not set it off again. The
        // old pointer is only compared and not followed, as its item may be gone by now.
        h.Step(64);
        EXPECT_EQ(b->samplePlays[M3S_ROCKET_START], 1) << k.what << ": it bursts once";
        EXPECT_NE(b->CellAt(2, 1)->item.get(), static_cast<CM3Item*>(top)) << k.what;
    }
}

TEST(M3Bottle, DropsInItsColumnHeadForItAndFallIn)
{
    M3Harness h;
    M3Level level;
    // The drop K is in column 1 and the bottle in column 2, rows 2 and 3. One step is enough for
    // the board to claim a drop, so state 0 after it means that the drop was passed over.
    level.rows = { "1K345", "21345", "32B54", "13B24", "24153" };
    level.legend = { { 'B', "Bottle=\"1\"" }, { 'K', "Kaplja=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    auto* drop = static_cast<CM3KapljaItem*>(b->CellAt(1, 0)->item.get());
    ASSERT_EQ(drop->type, M3_ITEM_KAPLJA);
    h.Step();
    EXPECT_EQ(drop->state, 0) << "the bottle stands in another column";

    // A drop in the bottle's own column is claimed and, once it rests on
    // the bottle, falls in.
    M3Level mine;
    // K now stands at (2, 0), straight above the bottle at (2, 2), with a single piece on (2, 1)
    // between them.
    mine.rows = { "12K45", "21345", "32B54", "13B24", "24153" };
    mine.legend = level.legend;
    h.Load(mine);
    // The board and the drop are fetched again after the second load, since the earlier pointers
    // belong to the first level.
    b = h.board.get();
    drop = static_cast<CM3KapljaItem*>(b->CellAt(2, 0)->item.get());
    h.Step();
    EXPECT_EQ(drop->state, 2);
    ASSERT_TRUE(h.RunUntilReady());
    CM3Cell* gap = b->CellAt(2, 1);
    // Makes sure that a plain piece fills the gap before it is marked, otherwise the test could be
    // removing the drop or the bottle.
    ASSERT_EQ(CM3Cell::GetItemType(gap), M3_ITEM_STANDART);
    // Clear the piece under the drop: the drop falls onto the bottle and in.
    gap->item->marked = 1;
    int frames = 0;
    // The drop count rises only when the drop has gone in, so it serves as the end of the fall.
    // This bottle's upper half is on (2, 2), hence the call with coordinates.
    while (TopOfBottleAt(b, 2, 2)->drops == 0 && frames < 128) {
        h.Step();
        ++frames;
    }
    EXPECT_EQ(TopOfBottleAt(b, 2, 2)->drops, 1);
    EXPECT_GE(b->samplePlays[M3S_BOTTLE_DROP], 1);
    EXPECT_EQ(b->samplePlays[M3S_GOLD_TO_SHAPE], 0) << "a claimed drop falls with the bottle's sample";
}

// The hits are handed straight to ApplyNeighbourHitsBox, so its outcome can be read at once with
// no frame stepped.
TEST(M3Box, AShieldTakesHitsFromItsSideAndShakes)
{
    struct Case {
        const char* what;
        int shield;
        int hitX, hitY; // the hit cell, beside the box at (1, 1)
        bool breaks;
        // A shielded box is pushed away from the hit. Rows count downwards, so a hit from above
        // gives shakeY 2 and one from below gives -2, while a hit from the right gives shakeX -2.
        // A box that breaks does not shake.
        double shakeX, shakeY;
    } cases[] = {
        { "a plain box breaks from the right", 0, 2, 1, true, 0, 0 },
        { "a right shield holds a hit from the right", 1, 2, 1, false, -2.0, 0 },
        { "a right shield does not hold a hit from the left", 1, 0, 1, true, 0, 0 },
        { "a top shield holds a hit from above", 2, 1, 0, false, 0, 2.0 },
        { "a left shield holds a hit from the left", 3, 0, 1, false, 2.0, 0 },
        { "a bottom shield holds a hit from below", 4, 1, 2, false, 0, -2.0 },
        { "a bottom shield does not hold a hit from above", 4, 1, 0, true, 0, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = { "123", "2X1", "312" };
        // The table uses 0 for no shield, but the level attribute for a plain box is 6. The other
        // numbers pass through unchanged, so shield 3 becomes Box 3 and is read back as shieldSide
        // 3.
        level.legend = { { 'X', "Box=\"" + std::to_string(k.shield == 0 ? 6 : k.shield) + "\"" } };
        h.Load(level);
        CM3* b = h.board.get();
        auto* box = static_cast<CM3BoxItem*>(b->CellAt(1, 1)->item.get());
        ASSERT_EQ(box->type, M3_ITEM_BOX) << k.what;
        EXPECT_EQ(box->shieldSide, k.shield) << k.what;
        CM3HitMask mask;
        // The mask names the cell that was hit, not the box. The box finds the hit by looking at
        // its neighbours, and the side it comes from decides whether the shield counts.
        mask.Set(k.hitX, k.hitY);
        b->ApplyNeighbourHitsBox(mask);
        EXPECT_EQ(box->marked != 0, k.breaks) << k.what;
        EXPECT_EQ(box->shakeX, k.shakeX) << k.what;
        EXPECT_EQ(box->shakeY, k.shakeY) << k.what;
        EXPECT_EQ(b->samplePlays[M3S_SHIELD_HIT], k.breaks ? 0 : 1) << k.what;
    }
}

TEST(M3Box, WallsFogAndBreakingTheBox)
{
    M3Harness h;
    M3Level level;
    // W stands on (0, 1) with a wall on its right side, the box on (1, 1) and the fogged box on
    // (2, 1).
    level.rows = { "123", "WXF", "312" };
    level.legend = { { 'X', "Box=\"6\"" }, { 'W', "Item=\"2\" RightWall=\"1\"" }, { 'F', "Box=\"6\" Fog=\"1\"" } };
    h.Load(level);
    CM3* b = h.board.get();
    CM3Item* box = b->CellAt(1, 1)->item.get();
    CM3Item* fogged = b->CellAt(2, 1)->item.get();
    CM3HitMask mask;
    mask.Set(0, 1);
    b->ApplyNeighbourHitsBox(mask);
    EXPECT_FALSE(box->marked) << "a wall stands between";
    // Set adds cells to the mask, so the earlier hit has to be cleared before the next one is
    // tried.
    mask.Clear();
    // Both cells touch the fogged box on (2, 1), one from the left and one from above, and no wall
    // stands in either way. The fog alone can hold them off.
    mask.Set(1, 1);
    mask.Set(2, 0);
    b->ApplyNeighbourHitsBox(mask);
    EXPECT_FALSE(fogged->marked) << "a box under fog takes no hits";

    // Breaking: sample, debris, and the box is finished once its explosion
    // has run (at once without a description).
    CTexture piece(0);
    piece.width = piece.height = 16;
    // The debris list has to be filled before the box breaks, as the effect is made from it while
    // the board steps.
    b->debrisPieces[M3DEBRIS_BOX] = { { &piece, 0, 0 }, { &piece, 32, 32 } };
    mask.Clear();
    // The cell above the box has no wall towards it, so this hit gets through where the one from
    // the left did not.
    mask.Set(1, 0);
    b->ApplyNeighbourHitsBox(mask);
    ASSERT_TRUE(box->marked);
    // The list above has two pieces, yet the board gains just one entry, because a single effect
    // carries the whole list.
    size_t debrisBefore = b->debris.size();
    h.Step(8);
    EXPECT_EQ(b->samplePlays[M3S_BOX_EXPLOSION], 1);
    EXPECT_EQ(b->debris.size(), debrisBefore + 1);
    for (const auto& it : b->removing)
        EXPECT_NE(it.get(), box) << "the removed box has been deleted";
    EXPECT_TRUE(b->hadBoxes);
}

namespace {

// A gun on (1, 0) with its muzzle on (2, 0) shooting right; its fuse on
// (0, 0). The rest of row 0 from column 3 is given.
M3Level CannonLevel(const std::string& line, const std::map<char, std::string>& legend = {})
{
    // The given line starts at column 3, so its character i lands on column 3 + i: in "12S4" the
    // stone S is on (5, 0).
    M3Level level;
    level.rows = { "1GM" + line, "21345213", "32154324" };
    // The lower rows are cut or padded to the length of row 0. A line of four characters makes a
    // board seven wide, so row 1 becomes "2134521".
    level.rows[1].resize(level.rows[0].size(), '5');
    level.rows[2].resize(level.rows[0].size(), '1');
    level.legend = legend;
    // These letters are set after the caller's legend is copied and replace any entry for G, M or
    // S. A case that needs its own target has to use another letter, such as T.
    level.legend['G'] = "Cannon=\"2\"";
    level.legend['M'] = "Cannon=\"1\"";
    level.legend['S'] = "Stone=\"1\"";
    return level;
}

// Holds only for CannonLevel, which puts the gun on (1, 0). The cast does not check the type.
CM3CannonItem* Gun(CM3* b)
{
    return static_cast<CM3CannonItem*>(b->CellAt(1, 0)->item.get());
}

} // namespace

TEST(M3Cannon, SetsUpItsFuseAndMuzzle)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int gunX, gunY;
        // Directions 0, 1, 2 and 3 are left, right, down and up. The fuse lies on the side
        // opposite the muzzle: a gun on (1, 1) with its muzzle on (1, 0) has its fuse on (1, 2).
        // Without a muzzle, the direction is 0 and both places are the gun's own cell.
        int direction, fuseX, fuseY, muzzleX, muzzleY;
    } cases[] = {
        { "muzzle right", { "1GM", "213" }, 1, 0, 1, 0, 0, 2, 0 },
        { "muzzle left", { "MG1", "213" }, 1, 0, 0, 2, 0, 0, 0 },
        { "muzzle below", { "1G1", "2M3", "213" }, 1, 0, 2, 1, -1, 1, 1 },
        { "muzzle above", { "2M3", "1G1", "213" }, 1, 1, 3, 1, 2, 1, 0 },
        { "no muzzle", { "1G1", "213" }, 1, 0, 0, 1, 0, 1, 0 },
    };
    for (const Case& k : cases) {
        M3Harness h;
        M3Level level;
        level.rows = k.rows;
        level.legend = { { 'G', "Cannon=\"2\"" }, { 'M', "Cannon=\"1\"" } };
        h.Load(level);
        CM3* b = h.board.get();
        auto* gun = static_cast<CM3CannonItem*>(b->CellAt(k.gunX, k.gunY)->item.get());
        ASSERT_EQ(gun->type, M3_ITEM_CANNON) << k.what;
        EXPECT_EQ(gun->direction, k.direction) << k.what;
        EXPECT_EQ(gun->fuseX, k.fuseX) << k.what;
        EXPECT_EQ(gun->fuseY, k.fuseY) << k.what;
        EXPECT_EQ(gun->muzzleX, k.muzzleX) << k.what;
        EXPECT_EQ(gun->muzzleY, k.muzzleY) << k.what;
        const CM3Cell* fuse = b->CellAt(k.fuseX, k.fuseY);
        // With the muzzle below a gun in the top row the fuse falls on (1, -1), outside the board,
        // where CellAt gives null. A gun without a muzzle names its own cell, which is not tested
        // as a fuse.
        if (fuse && (k.fuseX != k.gunX || k.fuseY != k.gunY)) {
            EXPECT_TRUE(fuse->cannonFuse) << k.what;
        }
    }
}

TEST(M3Cannon, ABallTakesPointEighteenSecondsACellAndBreaksItsTarget)
{
    M3Harness h;
    h.Load(CannonLevel("12S4"));
    CM3* b = h.board.get();
    CM3CannonItem* gun = Gun(b);
    CM3Item* stone = b->CellAt(5, 0)->item.get();
    ASSERT_EQ(stone->type, M3_ITEM_STONE);
    CM3HitMask mask;
    mask.Set(0, 0);
    // A hit on the fuse cell fires the gun within this call, so the target, the duration and the
    // shot sample can be checked before any frame is stepped.
    b->ApplyHitsCannon(mask);
    ASSERT_TRUE(gun->shotFlying);
    EXPECT_EQ(gun->shotX, 5);
    // The value matches 0.18 s for each cell counted from the gun on x = 1 to the stone on x = 5:
    // 4 * 0.18 = 0.72.
    EXPECT_NEAR(gun->shotDuration, 0.72, 1e-9) << "three cells from the muzzle";
    EXPECT_EQ(b->CellAt(0, 0)->fuseValue, 1.0);
    EXPECT_EQ(b->samplePlays[M3S_CANNON_SHOT], 1);
    int frames = 0;
    while (gun->shotFlying && frames < 128) {
        h.Step();
        ++frames;
    }
    // The flight can end only on a whole frame, so the measured time may differ from the duration
    // by up to one frame.
    EXPECT_NEAR(frames * M3Harness::kDt, 0.72, M3Harness::kDt);
    EXPECT_EQ(b->samplePlays[M3S_CANNON_EXPLOSION], 1);
    EXPECT_TRUE(stone->marked) << "the ball breaks the stone";
    EXPECT_FALSE(b->CellAt(3, 0)->item->marked) << "it flies over the pieces";
    EXPECT_FALSE(b->CellAt(4, 0)->item->marked);
}

TEST(M3Cannon, WithNothingLeftToShootItTakesItselfAway)
{
    M3Harness h;
    h.Load(CannonLevel("1234"));
    CM3* b = h.board.get();
    CM3CannonItem* gun = Gun(b);
    CM3HitMask mask;
    mask.Set(0, 0);
    b->ApplyHitsCannon(mask);
    EXPECT_FALSE(gun->shotFlying) << "pieces are no targets";
    EXPECT_EQ(b->samplePlays[M3S_CANNON_SHOT], 0);
    // The two waits bracket the delay: after about 0.45 s the gun must still stand, and after
    // about 0.55 s it must be marked.
    h.Step(int(0.45 / M3Harness::kDt));
    EXPECT_FALSE(gun->marked) << "the board is not quiet yet";
    h.Step(int(0.1 / M3Harness::kDt));
    EXPECT_TRUE(gun->marked);
    EXPECT_TRUE(b->CellAt(2, 0)->item->marked) << "its muzzle goes with it";
    EXPECT_NEAR(b->CellAt(0, 0)->fuseValue, 0.01, 1e-9) << "the fuse tile starts to fade";
    // Marked items stay in their cells until the board removes them, so some frames pass before
    // the cells are asked for their types.
    h.Step(16);
    EXPECT_NE(h.TypeAt(1, 0), M3_ITEM_CANNON);
    EXPECT_NE(h.TypeAt(2, 0), M3_ITEM_CANNON);
}

TEST(M3Cannon, WhatABallDoesToWhatItHits)
{
    struct Case {
        const char* what;
        std::string target; // the attributes of cell (4, 0)
        bool shot;          // a ball flies at all
        bool marked;        // the item there is broken
    } cases[] = {
        { "a stone breaks", "Stone=\"1\"", true, true },
        { "a leaf breaks", "Bricks=\"1\"", true, true },
        { "a plain box breaks", "Box=\"6\"", true, true },
        { "a box shielded against the ball holds", "Box=\"3\"", true, false },
        { "a box shielded the other way breaks", "Box=\"1\"", true, true },
        { "a chained piece loses its chain only", "Item=\"2\" Chain=\"1\"", true, false },
        { "a gold coin is taken", "Coin=\"1\"", true, true },
        { "a frozen coin is no target", "Coin=\"6\"", false, false },
        { "a lock is no target", "Coin=\"3\"", false, false },
        { "a hidden target takes the ball and nothing breaks", "Item=\"2\" HiddenCannonTarget=\"1\"", true,
          false },
    };
    // An endless effect stands for the ball's explosion: the cell stays a
    // shot target while it runs.
    CParticleDesc endless;
    endless.Lifetime = -1;
    for (const Case& k : cases) {
        M3Harness h;
        h.Load(CannonLevel("1T45", { { 'T', k.target } }));
        CM3* b = h.board.get();
        // The board is given only an address. The description is declared outside the loop and so
        // outlives each case's harness.
        b->particleDescs[M3P_BALL_MECH_EXPLOSION] = &endless;
        CM3CannonItem* gun = Gun(b);
        CM3Item* it = b->CellAt(4, 0)->item.get();
        CM3HitMask mask;
        mask.Set(0, 0);
        b->ApplyHitsCannon(mask);
        EXPECT_EQ(gun->shotFlying != 0, k.shot) << k.what;
        if (!k.shot)
            continue;
        // The target on x = 4 is three cells from the gun on x = 1, which gives 3 * 0.18 = 0.54.
        EXPECT_NEAR(gun->shotDuration, 0.54, 1e-9) << k.what;
        // The cast rounds the number of frames down, so one more is added to step past the end of
        // the flight.
        h.Step(int(0.54 / M3Harness::kDt) + 1);
        EXPECT_FALSE(gun->shotFlying) << k.what;
        // The same item must still be in the cell before it is followed below. This also shows
        // that a broken target is so far marked but not yet taken out.
        ASSERT_EQ(b->CellAt(4, 0)->item.get(), it) << k.what;
        EXPECT_EQ(it->marked != 0, k.marked) << k.what;
        EXPECT_FALSE(it->chained) << k.what;
        EXPECT_TRUE(b->CellAt(4, 0)->blastTarget) << k.what;
    }
}

TEST(M3Debris, TenPiecesAtMostFallAndFadeWithinSixTenthsOfASecond)
{
    M3Harness h;
    M3Level level;
    level.rows = { "12", "21" };
    h.Load(level);
    CTexture piece(0);
    piece.width = 16;
    piece.height = 16;
    std::vector<CDebrisPiece> list;
    // Twelve pieces, two more than the effect takes, laid out in rows of four: piece 5 goes to
    // (16, 16), and piece 0 is the top-left one used below.
    for (int i = 0; i < 12; ++i)
        list.push_back({ &piece, (i % 4) * 16, (i / 4) * 16 });

    CDebrisEffect d;
    d.Init(100, 100, &list);
    EXPECT_EQ(d.count, CDebrisEffect::kMaxPieces);
    EXPECT_EQ(d.gravity, 500.0);
    for (int i = 0; i < d.count; ++i) {
        const CDebrisEffect::Piece& p = d.pieces[i];
        EXPECT_GE(p.fadeStart, 0.2);
        EXPECT_LE(p.fadeStart, 0.4);
        // Each fade lasts 0.2 s and starts at 0.4 s at the latest, which gives the limit of 0.6 s
        // tested further down.
        EXPECT_NEAR(p.fadeEnd - p.fadeStart, 0.2, 1e-9);
        EXPECT_GE(std::abs(p.spin), 5.0);
        EXPECT_LE(std::abs(p.spin), 7.0);
        double speed = std::hypot(p.vx, p.vy);
        EXPECT_GE(speed, 100.0 - 1e-6);
        EXPECT_LE(speed, 150.0 + 1e-6);
    }
    // Away from the middle of the cell, and falling.
    const CDebrisEffect::Piece first = d.pieces[0];
    EXPECT_LT(first.vx, 0) << "the top-left piece flies left";
    EXPECT_LT(first.vy, 0) << "and up";
    d.Update(0.1);
    // The first piece was copied before the update, so its old speed is still at hand. Its own
    // drift adds to the gravity of 500, and both are scaled by the step of 0.1 s.
    EXPECT_NEAR(d.pieces[0].vy, first.vy + (first.driftY + 500) * 0.1, 1e-9);
    EXPECT_FALSE(d.finished);
    // Five more steps after the first bring the total to 0.6 s.
    for (int i = 0; i < 5; ++i)
        d.Update(0.1);
    EXPECT_TRUE(d.finished) << "every piece has faded out by 0.6 s";

    CDebrisEffect empty;
    std::vector<CDebrisPiece> none;
    empty.Init(0, 0, &none);
    EXPECT_EQ(empty.count, 0);
    empty.Update(M3Harness::kDt);
    EXPECT_TRUE(empty.finished) << "an empty list has nothing to show";
}
