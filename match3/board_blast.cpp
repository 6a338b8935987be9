/*
 * Blast areas, what a blast does to one cell, and wall breaking; and the
 * hit orders in which the explosions hand their masks to the families.
 *
 * A blast area is a 5 by 5 pattern round its centre (25 bytes, column by
 * column: dx from -2 to 2, each column dy from -2 to 2), cut where cells are
 * missing, where walls and shielded boxes stand between it and the centre,
 * and behind neighbours that block it.
 */
#include <cmath>

#include "effects/particle_system.h"
#include "match3/board_local.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus.h"
#include "match3/items/coin.h"
#include "match3/items/standart.h"

namespace {

// Maps offsets to the column-by-column pattern: (-2, -2) is 0, the centre is 12 and (1, -1) is 16.
// Both offsets have to be within -2..2, as nothing is checked here.
inline int AreaIndex(int dx, int dy)
{
    return (dx + 2) * 5 + (dy + 2);
}

// Only ever clears bytes, so the cuts can overlap in ShapeBlast without bringing a cell back. The
// arg value is just passed on to the test.
void RemoveWhere(uint8_t* area, bool (*test)(int dx, int dy, int arg), int arg)
{
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy)
            if (test(dx, dy, arg))
                area[AreaIndex(dx, dy)] = 0;
}

// The four tests each cover a whole side including its diagonal cells, but not the centre's own
// column or row, so a cut on one side leaves the straight arms at right angles to it.
bool LeftSide(int dx, int, int) { return dx <= -1; }
bool RightSide(int dx, int, int) { return dx >= 1; }
bool UpSide(int, int dy, int) { return dy <= -1; }
bool DownSide(int, int dy, int) { return dy >= 1; }

} // namespace

// Fills the pattern in two passes: first the bare shape, then the cuts. A pattern other than 1 or
// 2 leaves the area empty.
void CM3::ShapeBlast(bool bombTable, int pattern, int cx, int cy, uint8_t* area) const
{
    for (int i = 0; i < 25; ++i)
        area[i] = 0;
    if (pattern != 1 && pattern != 2)
        return;
    // Only a bonus with pattern 2 gets the 13-cell diamond; everything else gets the centre and
    // its four direct neighbours.
    bool diamond = !bombTable && pattern == 2;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            int r = std::abs(dx) + std::abs(dy);
            if ((diamond ? r <= 2 : r <= 1) && CellAt(cx + dx, cy + dy))
                area[AreaIndex(dx, dy)] = 1;
        }

    auto cell = [&](int dx, int dy) { return CellAt(cx + dx, cy + dy); };
    // The cuts are made while scanning, and the wall rules look only at cells still in the area,
    // so the scan order is part of the result.
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const CM3Cell* c = cell(dx, dy);
            bool neighbour = std::abs(dx) + std::abs(dy) == 1;

            // 1: a missing direct neighbour cuts off its whole side.
            if (neighbour && !c) {
                // With the left neighbour missing, for example, the diagonal cells at dx -1 go as
                // well, not just the straight arm.
                if (dx == -1)
                    RemoveWhere(area, LeftSide, 0);
                else if (dx == 1)
                    RemoveWhere(area, RightSide, 0);
                else if (dy == -1)
                    RemoveWhere(area, UpSide, 0);
                else
                    RemoveWhere(area, DownSide, 0);
            }

            // Tested once for the whole row block, so the rules below still apply after one of
            // them has cleared this cell. A cell already cut does not cut others.
            if (c && area[AreaIndex(dx, dy)]) {
                // 2: walls and shields across the rows.
                const CM3Cell* right = M3_OnBoard(cx + dx + 1, cy + dy) ? cell(dx + 1, dy) : nullptr;
                // A wall is stored in the cell to its left, so left of the centre the cell's own
                // right wall stands between it and the centre. HasBoxKind1 acts like a right wall
                // of its cell.
                if (dx < 0 && (c->HasRightWall() || c->HasBoxKind1()))
                    area[AreaIndex(dx, dy)] = 0;
                // On the right side the wall belongs to the nearer cell and cuts the next one out.
                // HasBoxKind3 acts like a left wall of its cell. Stopping at dx 1 keeps the index
                // dx + 1 inside the pattern.
                if ((dx == 0 || dx == 1) && (c->HasRightWall() || (right && right->HasBoxKind3())))
                    area[AreaIndex(dx + 1, dy)] = 0;
                // A wall directly beside the centre shuts off the whole side: one to the right of
                // (0, 0) clears everything from dx 1 on, while one to the right of (0, 1) clears
                // only (1, 1).
                if (dx == -1 && dy == 0 && (c->HasRightWall() || c->HasBoxKind1()))
                    RemoveWhere(area, LeftSide, 0);
                if (dx == 0 && dy == 0 && (c->HasRightWall() || (right && right->HasBoxKind3())))
                    RemoveWhere(area, RightSide, 0);
            }
            // Tested anew, so a cell removed by the row rules takes no part in the column rules.
            if (c && area[AreaIndex(dx, dy)]) {
                // 3: walls and shields across the columns.
                const CM3Cell* below = M3_OnBoard(cx + dx, cy + dy + 1) ? cell(dx, dy + 1) : nullptr;
                // The same scheme turned by a quarter: a wall is stored in the cell above it,
                // HasBoxKind4 acts like a bottom wall and HasBoxKind2 like a top wall.
                if (dy < 0 && (c->HasBottomWall() || c->HasBoxKind4()))
                    area[AreaIndex(dx, dy)] = 0;
                if ((dy == 0 || dy == 1) && (c->HasBottomWall() || (below && below->HasBoxKind2())))
                    area[AreaIndex(dx, dy + 1)] = 0;
                if (dx == 0 && dy == -1 && (c->HasBottomWall() || c->HasBoxKind4()))
                    RemoveWhere(area, UpSide, 0);
                if (dx == 0 && dy == 0 && (c->HasBottomWall() || (below && below->HasBoxKind2())))
                    RemoveWhere(area, DownSide, 0);
            }

            // 4: neighbours that block what lies behind them.
            if (neighbour && c) {
                bool blocks;
                // For a bonus anything but a bare ordinary piece blocks. For the bomb table an
                // empty neighbour lets the blast through unless it is fogged, frozen or has an
                // active zhuk.
                if (!bombTable)
                    blocks = !IsPlainPieceCell(cx + dx, cy + dy);
                else
                    blocks = c->IsFogged() || c->IsFrozen() || c->IsZhukActive() ||
                             (c->item && c->item->type != M3_ITEM_STANDART);
                if (blocks) {
                    for (int ex = -2; ex <= 2; ++ex)
                        for (int ey = -2; ey <= 2; ++ey) {
                            // The product is positive for both columns or rows on the neighbour's
                            // side. The blocker itself is left in the area, so it is still hit.
                            bool sameSide = dx != 0 ? (ex * dx > 0) : (ey * dy > 0);
                            if (!sameSide || (ex == dx && ey == dy))
                                continue;
                            // The bonus rule cuts only the cells two steps out.
                            bool twoOut = dx != 0 ? ex == 2 * dx : ey == 2 * dy;
                            // In the diamond, a blocker at (1, 0) therefore clears (2, 0) but
                            // leaves (1, 1) and (1, -1).
                            if (bombTable || twoOut)
                                area[AreaIndex(ex, ey)] = 0;
                        }
                }
            }
        }
    }
}

// A missing cell is not plain. An ordinary piece counts only when no lock, fog, ice, closed black
// fog or zhuk is on its cell.
bool CM3::IsPlainPieceCell(int x, int y) const
{
    const CM3Cell* c = CellAt(x, y);
    return c && !c->IsLocked() && CM3Cell::GetItemType(c) == M3_ITEM_STANDART && !c->IsFogged() && !c->IsFrozen() &&
           !c->IsBlackFogClosed() && !c->HasZhuk();
}

// Marks the cell as hit and breaks the walls on its four sides. A cell holds only its right and
// bottom wall, so the other two are taken from the neighbours to the left and above.
void CM3::BreakCell(int x, int y)
{
    if (x < 0 || y < 0)
        return;
    CM3Cell* c = CellAt(x, y);
    if (!c)
        return;
    c->hitMark = 1;
    auto breakWall = [this](CM3Cell* owner, bool right) {
        if (!owner)
            return;
        CM3Wall& w = right ? owner->rightWall : owner->bottomWall;
        // A wall that is already fading is skipped, which makes repeated calls harmless:
        // AreaEffect calls this for the blast's source once for every cell it affects. Only stones
        // and boards can break.
        if (!w.present || (w.kind != M3_WALL_STONES && w.kind != M3_WALL_BOARDS) || w.fade != 0)
            return;
        w.fade = 1.0;
        bool boards = w.kind == M3_WALL_BOARDS;
        if (right)
            M3_StartDebris(owner->sx + CellW / 2, owner->sy, boards ? M3DEBRIS_BOARDS_VER : M3DEBRIS_STONES_VER);
        else
            M3_StartDebris(owner->sx, owner->sy + CellH / 2, boards ? M3DEBRIS_BOARDS_HOR : M3DEBRIS_STONES_HOR);
    };
    breakWall(c, true);
    breakWall(CellAt(x - 1, y), true);
    breakWall(c, false);
    breakWall(CellAt(x, y - 1), false);
}

// Applies a blast to this cell in a fixed order: the item or whatever covers it, then the
// explosion effects, then the wave timing, then the walls round the source. Negative source
// coordinates mean a blast without a centre. An early return marks the cell as immune, with no
// wave and no broken walls.
void CM3Cell::AreaEffect(int srcX, int srcY, double waveTime, bool quiet)
{
    CM3* b = g_m3Board;
    if (!b || IsLocked())
        return;
    int t = CM3Cell::GetItemType(this);
    // Bombs skip the time limit, so a bomb's own blast takes effect however recently another one
    // came by.
    if (t != M3_ITEM_BOMB) {
        // Two blasts within 0.05 s act once.
        if (clock < 0.05)
            return;
        clock = 0;
    }
    bool hasSource = srcX >= 0 && srcY >= 0;
    bool centre = hasSource && srcX == x && srcY == y;
    const CM3Cell* src = hasSource ? b->CellAt(srcX, srcY) : nullptr;
    bool bombBlast = CM3Cell::GetItemType(src) == M3_ITEM_BOMB;

    // What happens to the item; the wave follows unless the cell is immune.
    if (centre && t != M3_ITEM_BOMB) {
        // At its own centre a bonus is marked for removal, except the recoverable kind, which
        // stays.
        if (CM3BonusItem* bonus = AsBonus(item.get()))
            if (bonus->kind != M3_BONUS_RECOVERABLE)
                bonus->marked = 1;
        PressBombButton();
        b->BreakCell(x, y);
    } else if (HitZhuk(false)) {
    } else if (IsFogged()) {
        // A zhuk, fog, ice or a chain each takes the hit in place of the item beneath, and only
        // the first one found does. The item itself needs another blast.
        fogClearRequest = 1;
    } else if (IsFrozen()) {
        iceHit = 1;
    } else if ((t == M3_ITEM_STANDART || t == M3_ITEM_BONUS) && item->chained) {
        // Only the chain goes; the piece or bonus stays unmarked.
        item->chained = 0;
        item->ChangeSerial();
        b->PlaySample(M3S_CHAIN_CLEAR);
        M3_StartDebris(sx, sy, M3DEBRIS_CHAIN);
    } else if (t == M3_ITEM_BONUS) {
        CM3BonusItem* bonus = static_cast<CM3BonusItem*>(item.get());
        int k = bonus->kind;
        // These two kinds are set off at once by a neighbouring blast; here the others only have
        // the walls round their cell broken.
        if (k == M3_BONUS_STATIC_BOMB || k == M3_BONUS_RECOVERABLE)
            bonus->Activate(false, true);
        if (hasSource && k < 3)
            if (CM3Cell* s = b->CellAt(srcX, srcY))
                s->PressBombButton();
        b->BreakCell(x, y);
    } else if (t == M3_ITEM_COIN) {
        CM3CoinItem* coin = static_cast<CM3CoinItem*>(item.get());
        int v = coin->value;
        // Values 1 and 2 are removed by the blast and 5 is unlocked. Values 3, 4 and 6 are immune
        // and return before the wave is set up.
        if (v == 1 || v == 2) {
            coin->marked = 1;
            coin->removalReason = 'B';
            hitMark = 1;
        } else if (v == 5) {
            coin->unlock = 1;
        } else if (v == 3 || v == 4 || v == 6) {
            return;
        }
    } else {
        switch (t) {
        case M3_ITEM_BOMB_BUTTON:
            static_cast<CM3BombButtonItem*>(item.get())->Press();
            break;
        // None of these items reacts to a blast here; leaving the function also spares the cell
        // the wave and the effects.
        case M3_ITEM_BOTTLE:
        case M3_ITEM_TRUNK:
        case M3_ITEM_STUMP:
        case M3_ITEM_CANNON:
        case M3_ITEM_KEY:
        case M3_ITEM_KAPLJA:
        case M3_ITEM_MOVING_OBJECT:
        case M3_ITEM_FIRE_SOURCE:
        case M3_ITEM_TOGGLE:
            return;
        case M3_ITEM_BOMB:
            // Only its own blast touches a bomb.
            if (!centre)
                return;
            break;
        default:
            PressBombButton();
            // The cell may be empty, and the blast still passes over it. Any item is marked with
            // reason 'B', but only an ordinary piece also breaks the walls round its cell.
            if (item) {
                item->marked = 1;
                item->removalReason = 'B';
                if (t == M3_ITEM_STANDART)
                    b->BreakCell(x, y);
            }
            // A piece still on its way into the cell is removed at once, unless it is a bonus or a
            // kaplja. Remove has to come before reset, which lets go of the object.
            if (incoming && incoming->type != M3_ITEM_BONUS && incoming->type != M3_ITEM_KAPLJA) {
                incoming->Remove();
                incoming.reset();
            }
            // Drops a selection or a requested swap that starts from this cell, so that it does
            // not refer to a piece that has just been hit.
            if ((b->selection && b->selX == x && b->selY == y) ||
                (b->swapRequested && b->requestX == x && b->requestY == y))
                b->ClearSelection();
            break;
        }
    }
    // 9: the cell becomes a blast target with its explosion effects.
    blastTarget = 1;
    // The centre discards effects left from an earlier blast so that its own can start. Other
    // cells keep running ones, since a new effect is fired only into an empty slot.
    if (centre) {
        explosion[0].reset();
        explosion[1].reset();
    }
    if (!quiet) {
        int d0, d1;
        // The source's item decides first, so cells in a bomb's blast use the bomb effects even at
        // the centre.
        if (bombBlast) {
            d0 = M3P_BOMB_MECH_EXPLOSION;
            d1 = M3P_BOMB_MECH_EXPLOSION2;
        } else if (centre) {
            d0 = M3P_BONUS_EXPLOSION1_1;
            d1 = M3P_BONUS_EXPLOSION1_2;
        } else {
            d0 = M3P_BONUS_EXPLOSION2_1;
            d1 = M3P_BONUS_EXPLOSION2_2;
        }
        double cx = sx + b->CellW / 2, cy = sy + b->CellH / 2;
        if (!explosion[0])
            explosion[0] = M3_FireParticles(b->particleDescs[d0], cx, cy);
        if (!explosion[1])
            explosion[1] = M3_FireParticles(b->particleDescs[d1], cx, cy);
    }

    // 10: the wave's timing.
    waveEnd = waveTime + (quiet ? 0.5 : 0.0);
    if (hasSource) {
        // The wave spreads at 0.1 s per cell of straight distance: two columns and one row away
        // gives about 0.224 s.
        double r = std::sqrt(double((x - srcX) * (x - srcX) + (y - srcY) * (y - srcY)));
        // A waveDelay of 0 stands for "not set", so the centre gets a tiny distance instead and
        // its delay counts as set.
        if (r == 0)
            r = 0.0001;
        // A delay already set by an earlier blast is kept, except at the centre of a new one,
        // which starts over.
        if (waveDelay == 0 || r < 0.01)
            waveDelay = r * 0.1;
    } else {
        waveDelay = 0;
    }

    // 11: the centre breaks its walls.
    if (hasSource)
        b->BreakCell(srcX, srcY);
}

// ---- the hit orders of the explosions ----

void CM3::RunBonusBlastHits(const CM3HitMask& mask)
{
    // The same unchanged mask goes through every family in turn. The order is part of the
    // behaviour and differs between the four explosions, so the lists cannot simply be merged.
    ApplyHitsCoin(mask, true);
    ApplyHitsKey(mask, true);
    ApplyHitsMovingObject(mask, false);
    ApplyHitsBonus(mask, true);
    ApplyHitsFire(mask, false);
    WakeZhuks(mask);
    ApplyHitsCannon(mask);
    ApplyHitsToggleButton(mask, false);
    ApplyHitsTrunk(mask);
    ApplyHitsBombButton(mask);
    ApplyHits(mask);
}

// Differs from the bonus blast in one place: the toggle buttons come after the trunks and bomb
// buttons, not before them.
void CM3::RunBottleBurstHits(const CM3HitMask& mask)
{
    ApplyHitsCoin(mask, true);
    ApplyHitsKey(mask, true);
    ApplyHitsMovingObject(mask, false);
    ApplyHitsBonus(mask, true);
    ApplyHitsFire(mask, false);
    WakeZhuks(mask);
    ApplyHitsCannon(mask);
    ApplyHitsTrunk(mask);
    ApplyHitsBombButton(mask);
    ApplyHitsToggleButton(mask, false);
    ApplyHits(mask);
}

// Here the moving objects wait until after the bomb buttons, where the bonus and bottle orders
// have them ahead of the bonuses.
void CM3::RunBombHits(const CM3HitMask& mask)
{
    ApplyHitsCoin(mask, true);
    ApplyHitsKey(mask, true);
    ApplyHitsBonus(mask, true);
    ApplyHitsFire(mask, false);
    WakeZhuks(mask);
    ApplyHitsCannon(mask);
    ApplyHitsTrunk(mask);
    ApplyHitsBombButton(mask);
    ApplyHitsMovingObject(mask, false);
    ApplyHitsToggleButton(mask, false);
    ApplyHits(mask);
}

// The only order that passes false for coins and keys and the only one that goes on after
// ApplyHits: boxes, leaves and fog next to the mask are hit, then the black fog is updated with
// the move count, and the moving objects come last.
void CM3::RunStarStrikeHits(const CM3HitMask& mask)
{
    ApplyHitsCoin(mask, false);
    ApplyHitsKey(mask, false);
    ApplyHitsBonus(mask, true);
    ApplyHitsFire(mask, false);
    WakeZhuks(mask);
    ApplyHitsCannon(mask);
    ApplyHitsToggleButton(mask, false);
    ApplyHitsTrunk(mask);
    ApplyHitsBombButton(mask);
    ApplyHits(mask);
    ApplyNeighbourHitsBox(mask);
    ApplyNeighbourHitsLeaf(mask);
    ApplyNeighbourHitsFog(mask);
    UpdateBlackFog(mask, movesMade);
    ApplyHitsMovingObject(mask, false);
}
