/*
 * The key: it slides along its row, never up or down. At rest next to a
 * lock (a coin of form 3) it slides in at once; swapped with a piece it
 * looks for a lock beside it; when a line clears cells beside it, it
 * slides through them, towards a lock where one is in reach. A key that
 * reaches a lock opens it into a gold coin and is gone. The swap test that
 * lets a key into a lock is here too.
 */
#include "match3/items/key.h"

#include <algorithm>
#include <cmath>

#include "effects/beam_particle_system.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/coin.h"
#include "match3/items/item_util.h"
#include "match3/items/standart.h"
#include "services/resources/texture.h"

namespace {

constexpr double kCellMove = 0.3; // seconds per cell of a slide

// A lock the key may enter: a coin of form 3 on a cell a toggle button has
// not closed.
bool IsOpenLock(const CM3Cell* c)
{
    return c && !c->IsLocked() && CoinValue(c->item.get()) == 3;
}

void MarkPassage(CM3& b, int y, int x0, int x1, uint8_t on)
{
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
        if (CM3Cell* c = b.CellAt(x, y))
            c->pending[M3_PENDING_PASSAGE] = on;
}

} // namespace

CM3KeyItem::CM3KeyItem()
{
    type = M3_ITEM_KEY;
    if (CM3* b = g_m3Board) {
        trail = std::make_unique<CBeamParticleSystem>();
        trail->SetDesc(b->beamDescs[M3B_KEY]);
        trail->Fire();
    }
}

CM3KeyItem::~CM3KeyItem() = default;

void CM3KeyItem::StartMove(int tx)
{
    CM3* b = g_m3Board;
    const CM3Cell* target = b->CellAt(tx, cellY);
    targetX = tx;
    targetY = cellY;
    MarkPassage(*b, cellY, cellX, tx, 1);
    moveDuration = kCellMove * std::abs(tx - cellX);
    intoLock = CM3Cell::GetItemType(target) == M3_ITEM_COIN;
    moving = true;
    moveTime = 0;
    alpha = 1.0;
}

bool CM3KeyItem::TryLockBeside(bool stopAtWalledCoin)
{
    CM3* b = g_m3Board;
    const CM3Cell* own = b->CellAt(cellX, cellY);
    if (!own)
        return false;
    for (int dx : { -1, 1 }) {
        const CM3Cell* n = b->CellAt(cellX + dx, cellY);
        if (!n)
            continue;
        bool wall = M3_WallBetween(own, dx, 0);
        if (wall && stopAtWalledCoin && CM3Cell::GetItemType(n) == M3_ITEM_COIN)
            return false;
        if (!wall && IsOpenLock(n)) {
            StartMove(cellX + dx);
            return true;
        }
    }
    return false;
}

void CM3KeyItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (trail)
        trail->Update(float(dt));
    wobble += dt;
    if (removed || !b) {
        removalFinished = 1;
        return;
    }
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    if (!moving) {
        if (!swapMoving && !falling)
            TryLockBeside(true);
        CM3Item::Update(dt);
        if (!moving)
            return;
    }

    if (b->hints)
        b->hints->MarkKeyHintShown(this);
    bool held = false;
    for (int x = 0; x < M3_COLUMNS && !held; ++x) {
        const CM3Cell* c = b->CellAt(x, cellY);
        held = c && CM3Cell::IsBusy(c) && c->blastTarget;
    }
    if (moveTime == 0 && !held)
        b->PlaySample(M3S_KEY_MOVING);
    if (!held)
        moveTime += dt;

    double x0, y0, x1, y1;
    b->GetCellPosition(cellX, cellY, &x0, &y0);
    b->GetCellPosition(targetX, targetY, &x1, &y1);
    if (moveTime <= moveDuration) {
        double s = moveDuration > 0 ? M3_EaseInOut(moveTime / moveDuration) : 1.0;
        x = x0 + (x1 - x0) * s;
        y = y0 + (y1 - y0) * s;
        double left = std::abs(x1 - x);
        if (intoLock && left < 40) {
            if (!b->IsSamplePlaying(M3S_LOCK_UNLOCKED))
                b->PlaySample(M3S_LOCK_UNLOCKED);
            alpha = left / 40;
        }
        return;
    }
    Arrive();
}

void CM3KeyItem::Arrive()
{
    CM3* b = g_m3Board;
    CM3Cell* target = b->CellAt(targetX, targetY);
    CM3Cell* own = b->CellAt(cellX, cellY);
    if (target && target->item && target->item->type != M3_ITEM_COIN && target->item.get() != this &&
        target->item->marked)
        return; // what the line cleared there is still on its way out
    MarkPassage(*b, cellY, cellX, targetX, 0);
    moving = false;
    if (CM3CoinItem* coin = target ? AsCoin(target->item.get()) : nullptr) {
        if (coin->value == 3) {
            coin->value = 1;
            coin->ChangeSerial();
            coin->spinning = coin->shaking = 0;
            coin->spinFrame = 0;
            M3_StartDebris(target->sx, target->sy, M3DEBRIS_COIN_LOCK);
        }
        Remove();
        return;
    }
    if (!target || !own || target->item) {
        // The way closed while the key slid: it stays where it was.
        targetX = cellX;
        targetY = cellY;
        SnapToCell();
        return;
    }
    target->item = std::move(own->item);
    cellX = targetX;
    cellY = targetY;
    SnapToCell();
    if (b->hints)
        b->hints->OfferKeyHint(this);
}

void CM3KeyItem::Remove()
{
    CM3* b = g_m3Board;
    if (removed || !b)
        return;
    CM3Item::Remove();
    if (b->hints)
        b->hints->MarkKeyHintDone(this);
}

void CM3KeyItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || layer != 17 || removalFinished)
        return;
    if (burstBeam)
        burstBeam->Render(1.0);
    double a = M3_ItemAlpha(appear, appearTime, 0.3, 0.7);
    if (moving && !b->flyAway)
        a = alpha;
    if (trail) {
        trail->pointX = float(x + b->CellW / 2.0);
        trail->pointY = float(y + b->CellH / 2.0);
        trail->Render(a);
    }
    M3_DrawCentred(b->pictures[M3T_KEY], x, y, 0.5, a, 0.05 * std::sin(3 * wobble));
}

bool CM3::CanKeyOpenLock(CM3Item* const* grid, int x1, int y1, int x2, int y2)
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2))
        return false;
    // The key among the two (the second when both are keys).
    int kx = -1, ky = -1;
    for (int k = 0; k < 2; ++k) {
        int x = k ? x2 : x1, y = k ? y2 : y1;
        const CM3Item* it = grid[M3_Index(x, y)];
        if (CM3Item::GetType(it) == M3_ITEM_KEY && !static_cast<const CM3KeyItem*>(it)->moving) {
            kx = x;
            ky = y;
        }
    }
    if (kx < 0)
        return false;
    auto lockAt = [&](int x, int y) {
        const CM3Cell* c = CellAt(x, y);
        return c && !c->IsLocked() && CoinValue(grid[M3_Index(x, y)]) == 3;
    };
    const CM3Cell* cell = CellAt(kx, ky);
    const CM3Cell* left = CellAt(kx - 1, ky);
    bool open = (left && !left->HasRightWall() && lockAt(kx - 1, ky)) ||
                (cell && !cell->HasRightWall() && lockAt(kx + 1, ky));
    if (open && hints)
        hints->MarkKeyHintDone(grid[M3_Index(kx, ky)]);
    return open;
}

bool CM3::StartKeyToLock(int x1, int y1, int x2, int y2)
{
    for (int k = 0; k < 2; ++k) {
        CM3Cell* c = CellAt(k ? x2 : x1, k ? y2 : y1);
        if (CM3Cell::GetItemType(c) != M3_ITEM_KEY)
            continue;
        auto* key = static_cast<CM3KeyItem*>(c->item.get());
        if (!key->moving && key->TryLockBeside(false))
            return true;
    }
    return false;
}

namespace {

// The run of cells a key at (kx, ky) may slide through in direction dx:
// its length, and whether it ends on a coin.
struct KeyRun {
    int length = 0;
    bool endsOnCoin = false;
};

KeyRun ScanKeyRun(const CM3& b, const CM3HitMask& mask, int kx, int ky, int dx)
{
    KeyRun run;
    const CM3Cell* prev = b.CellAt(kx, ky);
    for (int k = 1; prev; ++k) {
        int x = kx + dx * k;
        const CM3Cell* c = b.CellAt(x, ky);
        if (!c || c->IsLocked() || M3_WallBetween(prev, dx, 0) || (c->item && c->item->burst) || c->trembling)
            break;
        if (c->IsFogged() || c->IsFrozen())
            break;
        if (CoinValue(c->item.get()) == 3) {
            run.length = k;
            run.endsOnCoin = true;
            break;
        }
        const CM3StandartItem* piece = AsStandart(c->item.get());
        bool clear = mask.At(x, ky) && !CM3Cell::IsBusy(c) && !c->tile &&
                     (!piece || (c->pendingBonusKind == 0 && !piece->noLock));
        if (!clear)
            break;
        run.length = k;
        run.endsOnCoin = CM3Cell::GetItemType(c) == M3_ITEM_COIN;
        prev = c;
    }
    return run;
}

} // namespace

void CM3::ApplyHitsKey(const CM3HitMask& mask, bool force)
{
    if (!force) {
        bool hit = false;
        for (int i = 0; i < M3_CELLS && !hit; ++i) {
            const CM3Cell* c = cells[i].get();
            hit = c && mask.hit[i] && c->item && c->item->marked;
        }
        if (!hit)
            return;
    }
    for (int y = 0; y < M3_ROWS; ++y) {
        for (int x = 0; x < M3_COLUMNS; ++x) {
            CM3Cell* c = CellAt(x, y);
            if (CM3Cell::GetItemType(c) != M3_ITEM_KEY)
                continue;
            auto* key = static_cast<CM3KeyItem*>(c->item.get());
            if (key->moving || key->swapMoving || key->removed)
                continue;
            KeyRun left = ScanKeyRun(*this, mask, x, y, -1);
            KeyRun right = ScanKeyRun(*this, mask, x, y, 1);
            int l = left.length, r = right.length;
            if (r > 0 && !right.endsOnCoin && l > 0 && left.endsOnCoin)
                r = 0;
            if (r > 0 && right.endsOnCoin)
                l = 0;
            if (l == 0 && r == 0)
                continue;
            bool goRight = r > l;
            if (l == r) {
                // A tie goes the way of a coin further along the row.
                for (int cx = x + 1; cx < M3_COLUMNS && !goRight; ++cx)
                    goRight = CM3Cell::GetItemType(CellAt(cx, y)) == M3_ITEM_COIN;
            }
            key->StartMove(goRight ? x + r : x - l);
        }
    }
}
