/*
 * The cannon: a gun (kind 2) and its muzzle (kind 1) on two neighbouring
 * cells, with the fuse on the cell behind the gun. A line through the fuse
 * fires a ball along the gun's line, from the muzzle to the board's edge,
 * at the first cell that holds something to shoot; the ball takes 0.18 s
 * per cell of distance plus 0.18 s and breaks what it hits. A cannon whose
 * line holds nothing left to shoot takes itself off the board.
 */
#include "match3/items/cannon.h"

#include <algorithm>
#include <cmath>

#include "effects/particle_system.h"
#include "match3/items/bomb_button.h"
#include "match3/items/bonus.h"
#include "match3/items/box.h"
#include "match3/items/coin.h"
#include "match3/items/item_util.h"
#include "match3/items/standart.h"
#include "services/resources/matrix3.h"
#include "services/resources/texture.h"

namespace {

// The gun does all the work, and its muzzle item only stands on its cell until the gun marks it
// for removal. SetKind works out the muzzle, fuse and direction once, and everything later relies
// on them. A hit on the fuse cell reaches Fire through ApplyHitsCannon; Fire picks the target cell
// and starts the shot clock, Update runs that clock, and Impact deals with whatever the cell holds
// when the ball lands. The direction number indexes each of the direction tables, so their rows
// must keep the order of kStep.
constexpr double kSecondsPerCell = 0.18;
constexpr double kPi = 3.1415926535897932;

// The step of each direction: 0 left, 1 right, 2 down, 3 up.
constexpr int kStep[4][2] = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } };

CM3CannonItem* AsCannon(CM3Item* it)
{
    return CM3Item::GetType(it) == M3_ITEM_CANNON ? static_cast<CM3CannonItem*>(it) : nullptr;
}

// The item must not be null; callers test for that first.
bool Idle(const CM3Item* it)
{
    return !it->falling && !it->marked && !it->swapMoving;
}

// Breaks the chain of a chained piece or bonus.
void BreakChain(CM3& b, CM3Cell* c)
{
    c->item->chained = 0;
    c->item->ChangeSerial();
    b.PlaySample(M3S_CHAIN_CLEAR);
    M3_StartDebris(c->sx, c->sy, M3DEBRIS_CHAIN);
}

} // namespace

CM3CannonItem::CM3CannonItem()
{
    type = M3_ITEM_CANNON;
}

CM3CannonItem::~CM3CannonItem() = default;

// The item's cell must be set before this call, and the neighbours' Cannon attributes must be in
// place, because the muzzle is found by attribute and not by its item.
void CM3CannonItem::SetKind(int k)
{
    kind = k;
    fuseX = muzzleX = shotX = cellX;
    fuseY = muzzleY = shotY = cellY;
    direction = 0;
    CM3* b = g_m3Board;
    if (kind != 2 || !b)
        return;
    // The muzzle is the first neighbour (below, right, above, left) marked
    // as one; the fuse lies on the far side of the gun.
    static const int kLook[4][3] = { { 0, 1, 2 }, { 1, 0, 1 }, { 0, -1, 3 }, { -1, 0, 0 } };
    // The first match wins. A gun at (4, 5) with its muzzle at (5, 5) matches the second row, so
    // the fuse is (3, 5) and the direction is 1, right.
    for (const auto& l : kLook) {
        const CM3Cell* n = b->CellAt(cellX + l[0], cellY + l[1]);
        if (!n || n->attr.Cannon != 1)
            continue;
        muzzleX = cellX + l[0];
        muzzleY = cellY + l[1];
        fuseX = cellX - l[0];
        fuseY = cellY - l[1];
        direction = l[2];
        if (CM3Cell* fuse = b->CellAt(fuseX, fuseY)) {
            fuse->cannonFuse = 1;
            double cx, cy;
            M3_CellCentre(fuseX, fuseY, &cx, &cy);
            fuse->fuseSystems[0] = M3_FireParticles(b->particleDescs[M3P_CANNON_FUSE1], cx, cy);
            fuse->fuseSystems[1] = M3_FireParticles(b->particleDescs[M3P_CANNON_FUSE2], cx, cy);
        }
        return;
    }
}

// The search starts one cell past the muzzle, steps over gaps in the board and over cells that are
// no target, and stops at the edge. The outputs are written only when it returns true.
bool CM3CannonItem::FindTarget(int* tx, int* ty) const
{
    const CM3* b = g_m3Board;
    for (int k = 1;; ++k) {
        int x = muzzleX + kStep[direction][0] * k, y = muzzleY + kStep[direction][1] * k;
        if (!M3_OnBoard(x, y))
            return false;
        if (b->CellAt(x, y) && b->IsCannonTarget(x, y)) {
            *tx = x;
            *ty = y;
            return true;
        }
    }
}

// Wider than FindTarget: locked coins and items still coming into a cell also count, though the
// gun cannot aim at them yet. Without them the cannon would leave while its line may still gain a
// target.
bool CM3CannonItem::LineHasWork() const
{
    const CM3* b = g_m3Board;
    for (int k = 1;; ++k) {
        int x = muzzleX + kStep[direction][0] * k, y = muzzleY + kStep[direction][1] * k;
        if (!M3_OnBoard(x, y))
            return false;
        const CM3Cell* c = b->CellAt(x, y);
        if (c && (b->IsCannonTarget(x, y) || b->IsLockedCoinCell(c) || c->incoming))
            return true;
    }
}

void CM3CannonItem::Fire()
{
    CM3* b = g_m3Board;
    int tx, ty;
    // With no target the hit on the fuse is spent without a shot.
    if (!FindTarget(&tx, &ty))
        return;
    shotX = tx;
    shotY = ty;
    shotClock = 0;
    int distance = std::abs(tx - muzzleX) + std::abs(ty - muzzleY);
    // A target three cells from the muzzle gives 3 * 0.18 + 0.18 = 0.72 s. The extra cell's time
    // keeps the duration above zero even at the shortest range.
    shotDuration = distance * kSecondsPerCell + kSecondsPerCell;
    shotFlying = 1;
    if (CM3Cell* fuse = b->CellAt(fuseX, fuseY))
        fuse->fuseValue = 1.0;
    static const int kShotSystems[4] = { M3P_CANNON_SHOT_LEFT, M3P_CANNON_SHOT_RIGHT, M3P_CANNON_SHOT_DOWN,
                                         M3P_CANNON_SHOT_UP };
    static const double kShotOffsets[4][2] = { { 4, 32 }, { 60, 32 }, { 32, 60 }, { 32, 4 } };
    double mx, my;
    b->GetCellPosition(muzzleX, muzzleY, &mx, &my);
    shotSystem = M3_FireParticles(b->particleDescs[kShotSystems[direction]], mx + kShotOffsets[direction][0],
                                  my + kShotOffsets[direction][1]);
    b->PlaySample(M3S_CANNON_SHOT);
    CM3Cell* target = b->CellAt(tx, ty);
    // The flag stands only while the ball is on its way; Impact clears it on landing.
    if (target->zhuk.flag && target->zhuk.state >= 1 && target->zhuk.state <= 3)
        target->zhuk.cannonHit = 1;
}

void CM3CannonItem::Impact()
{
    CM3* b = g_m3Board;
    b->PlaySample(M3S_CANNON_EXPLOSION);
    shotSystem.reset();
    // Cleared before the early returns below, since a flag left set would make Update call Impact
    // again each frame and keep the gun from firing.
    shotFlying = 0;
    CM3Cell* c = b->CellAt(shotX, shotY);
    if (!c)
        return;
    c->blastTarget = 1;
    c->waveDelay = 0;
    double cx, cy;
    M3_CellCentre(shotX, shotY, &cx, &cy);
    c->explosion[0] = M3_FireParticles(b->particleDescs[M3P_BALL_MECH_EXPLOSION], cx, cy);
    c->explosion[1] = M3_FireParticles(b->particleDescs[M3P_BALL_MECH_EXPLOSION2], cx, cy);
    c->zhuk.cannonHit = 0;
    // From here the outermost layer takes the whole hit: lock, zhuk, fog, ice, then the item. A
    // chained piece under fog loses only the fog, and its chain needs another shot.
    if (c->IsLocked() || c->HitZhuk(false))
        return;
    if (c->IsFogged()) {
        c->fogClearRequest = 1;
        return;
    }
    if (c->IsFrozen()) {
        c->iceHit = 1;
        return;
    }
    // The target was chosen at firing time, so the item may have gone or changed during the
    // flight.
    CM3Item* it = c->item.get();
    if (!it)
        return;
    switch (it->type) {
    case M3_ITEM_STANDART:
        if (it->chained)
            BreakChain(*b, c);
        break;
    case M3_ITEM_BONUS: {
        auto* bonus = static_cast<CM3BonusItem*>(it);
        // A chain absorbs the shot, so a chained bomb is freed but not set off.
        if (bonus->chained)
            BreakChain(*b, c);
        else if (bonus->kind == M3_BONUS_STATIC_BOMB || bonus->kind == M3_BONUS_RECOVERABLE ||
                 bonus->kind == M3_BONUS_ROCKET)
            bonus->Activate(false, false);
        break;
    }
    case M3_ITEM_COIN: {
        auto* coin = static_cast<CM3CoinItem*>(it);
        if (coin->value == 1) {
            coin->marked = 1;
            c->hitMark = 1;
        } else if (coin->value == 2 || coin->value == 5) {
            coin->unlock = 1;
        }
        break;
    }
    case M3_ITEM_BOMB_BUTTON:
        static_cast<CM3BombButtonItem*>(it)->Press();
        break;
    case M3_ITEM_BOX: {
        auto* box = static_cast<CM3BoxItem*>(it);
        // The shield that faces the ball: 1 right, 3 left, 2 top, 4 bottom.
        static const int kFacing[4] = { 1, 3, 2, 4 };
        // A ball flying left (direction 0) strikes the right side, so shield side 1 stops it; one
        // flying down (direction 2) meets side 2, the top.
        if (box->shieldSide == kFacing[direction])
            box->ShieldHit();
        else
            box->marked = 1;
        break;
    }
    // The object itself is not marked; the shot is handed on with its direction.
    case M3_ITEM_MOVING_OBJECT:
        b->PlaySample(M3S_SHIELD_HIT);
        b->ShootIntoNeighbour(shotX, shotY, direction);
        break;
    case M3_ITEM_CANNON:
    case M3_ITEM_KEY:
    case M3_ITEM_KAPLJA:
    case M3_ITEM_FIRE_SOURCE:
    case M3_ITEM_STUMP:
    case M3_ITEM_BOMB:
        break;
    default:
        it->marked = 1;
        break;
    }
}

void CM3CannonItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (removed || !b) {
        removalFinished = 1;
        return;
    }
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }
    if (kind != 2)
        return;
    // Returning here while the ball flies keeps the cannon from leaving the board before its shot
    // has landed.
    if (shotFlying) {
        shotClock += dt;
        if (shotSystem)
            shotSystem->Update(float(dt));
        if (shotClock >= shotDuration)
            Impact();
        return;
    }
    // The line is judged only after the board has been quiet for half a second, so pieces that are
    // still settling are not missed.
    if (marked || b->quietTime < 0.5 || LineHasWork())
        return;
    // Nothing left to shoot: the cannon goes, with its muzzle.
    marked = 1;
    // The muzzle never runs this check itself, so the gun has to mark it or it would be left
    // behind.
    if (CM3Cell* m = b->CellAt(muzzleX, muzzleY))
        if (CM3CannonItem* muzzle = AsCannon(m->item.get()))
            muzzle->marked = 1;
    if (CM3Cell* fuse = b->CellAt(fuseX, fuseY)) {
        fuse->fuseValue = 0.01;
        for (auto& ps : fuse->fuseSystems)
            if (ps)
                ps->Stop(false);
    }
}

void CM3CannonItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || kind != 2 || b->fadeActive || (layer != 16 && layer != 27 && layer != 33))
        return;
    double a = marked ? std::clamp(1 - removalProgress, 0.0, 1.0) : M3_ItemAlpha(appear, appearClock, 0.3, 0.7);
    double mx, my;
    b->GetCellPosition(muzzleX, muzzleY, &mx, &my);
    if (layer == 33) {
        if (!shotFlying)
            return;
        double tx, ty;
        b->GetCellPosition(shotX, shotY, &tx, &ty);
        // The fraction covers the whole duration, extra cell included, so a ball going three cells
        // in 0.72 s takes 0.24 s for each.
        double f = shotDuration > 0 ? std::min(1.0, shotClock / shotDuration) : 1.0;
        M3_DrawCentred(b->pictures[M3T_BALL], mx + (tx - mx) * f, my + (ty - my) * f, 1.0, a, 1.2 * shotClock);
        if (shotSystem)
            shotSystem->Render(1.0);
        return;
    }
    // The gun kicks back from its muzzle as it fires.
    double t = shotFlying ? shotClock : 1.0;
    // The kick grows evenly to 15 pixels in 0.1 s, then dies away as a cube until 0.4 s; at 0.25 s
    // it is 15 * 0.5^3, about 1.9. The shortest shot lasts 0.36 s, when under 0.1 pixel is left,
    // so the switch to the resting position does not show.
    double r = t <= 0.1 ? 15 * (t / 0.1) : t <= 0.4 ? 15 * std::pow((0.4 - t) / 0.3, 3) : 0.0;
    // The picture points left; it lies over the gun and the muzzle, turned
    // to point up or down, and mirrored (its wheels kept below) to point right.
    static const double kAngles[4] = { 0, 0, -kPi / 2, kPi / 2 };
    const CTexture* pic = b->pictures[M3T_CANNON];
    if (!pic)
        return;
    double w = 0, h = 0;
    pic->GetSize(&w, &h);
    // The centre lies midway between gun and muzzle cells, and the kick is subtracted along the
    // firing direction to push the picture backwards.
    double cx = (x + mx) / 2 + b->CellW / 2.0 - kStep[direction][0] * r;
    double cy = (y + my) / 2 + b->CellH / 2.0 - kStep[direction][1] * r;
    CMatrix3 m, step;
    // The picture is centred on the origin first so that the mirroring and turning happen about
    // its middle; moving it into place must come last.
    m.SetTranslation(float(-w / 2), float(-h / 2));
    step.SetScale(direction == 1 ? -0.5f : 0.5f, 0.5f);
    CMatrix3::Multiply(m, step, m);
    step.SetRotationAbout(float(kAngles[direction]), 0.0f, 0.0f);
    CMatrix3::Multiply(m, step, m);
    step.SetTranslation(float(cx), float(cy));
    CMatrix3::Multiply(m, step, m);
    CTexture::RenderQuad(pic, m, a, false);
}

bool CM3::IsCannonTarget(int x, int y) const
{
    const CM3Cell* c = CellAt(x, y);
    if (!c)
        return false;
    // These states make the cell a target whatever it holds, even when it is empty or its item is
    // moving.
    if (c->IsFogged() || c->IsFrozen() || c->frozen || c->freezing || c->HasZhuk() || c->attr.HiddenCannonTarget)
        return true;
    const CM3Item* it = c->item.get();
    if (!it || !Idle(it))
        return false;
    // A box counts whichever way its shield faces, so one that turns the ball away still keeps the
    // cannon on the board.
    switch (it->type) {
    case M3_ITEM_BOX:
    case M3_ITEM_STONE:
    case M3_ITEM_LEAF:
    case M3_ITEM_BOMB_BUTTON:
    case M3_ITEM_STUMP:
    case M3_ITEM_MOVING_OBJECT:
        return true;
    // The ball passes over free pieces; only a chained one stops it.
    case M3_ITEM_STANDART:
        return it->chained != 0;
    case M3_ITEM_BONUS: {
        int k = static_cast<const CM3BonusItem*>(it)->kind;
        return k == M3_BONUS_STATIC_BOMB || k == M3_BONUS_RECOVERABLE;
    }
    case M3_ITEM_COIN: {
        int v = static_cast<const CM3CoinItem*>(it)->value;
        return v == 1 || v == 2 || v == 5 || v == 9;
    }
    default:
        return false;
    }
}

bool CM3::IsLockedCoinCell(const CM3Cell* c) const
{
    int v = CoinValue(c ? c->item.get() : nullptr);
    return v == 3 || v == 4 || v == 6 || v == 7 || v == 8 || v == 9;
}

void CM3::ApplyHitsCannon(const CM3HitMask& mask)
{
    for (auto& c : cells) {
        CM3CannonItem* gun = c ? AsCannon(c->item.get()) : nullptr;
        // A hit on the fuse while a ball is in flight is dropped, not saved for later. Hits on the
        // gun's or muzzle's own cell do not fire it.
        if (gun && gun->kind == 2 && !gun->shotFlying && !gun->marked && mask.At(gun->fuseX, gun->fuseY))
            gun->Fire();
    }
}
