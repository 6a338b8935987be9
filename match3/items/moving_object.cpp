/*
 * The moving object: an iron box that slides into cells a line (or a
 * blast) is clearing beside it, at most once per move of the player: a
 * counted swap or a bonus click gives every resting object a step, and
 * the next hit pass with cleared cells in a straight run from it slides it
 * to the end of the longest run (0.3 s per cell). A cannon ball pushes it
 * one cell on into an empty neighbour.
 */
#include "match3/items/moving_object.h"

#include "match3/items/item_util.h"

namespace {

constexpr double kCellMove = 0.3;
constexpr int kLongestRun = 29;

// The order a moving object measures its runs in: down, up, right, left.
constexpr int kRunDirections[4][2] = { { 0, 1 }, { 0, -1 }, { 1, 0 }, { -1, 0 } };

CM3MovingObjectItem* AsMovingObject(CM3Item* it)
{
    return CM3Item::GetType(it) == M3_ITEM_MOVING_OBJECT ? static_cast<CM3MovingObjectItem*>(it) : nullptr;
}

} // namespace

CM3MovingObjectItem::CM3MovingObjectItem()
{
    type = M3_ITEM_MOVING_OBJECT;
}

void CM3MovingObjectItem::SetPassage(uint8_t on)
{
    CM3* b = g_m3Board;
    for (const auto& p : path)
        if (CM3Cell* c = b->CellAt(p.first, p.second))
            c->pending[M3_PENDING_PASSAGE] = on;
}

void CM3MovingObjectItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (removed || !b) {
        removalFinished = 1;
        return;
    }
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    CM3Item::Update(dt);
    if (!moving)
        return;
    moveTime += dt;
    double x0, y0, x1, y1;
    b->GetCellPosition(cellX, cellY, &x0, &y0);
    b->GetCellPosition(targetX, targetY, &x1, &y1);
    double s = moveDuration > 0 ? M3_EaseInOut(moveTime / moveDuration) : 1.0;
    x = x0 + (x1 - x0) * s;
    y = y0 + (y1 - y0) * s;
    if (moveTime <= moveDuration)
        return;
    CM3Cell* own = b->CellAt(cellX, cellY);
    CM3Cell* target = b->CellAt(targetX, targetY);
    if (target && target->item && target->item->marked)
        return; // what was cleared there is still on its way out
    moving = false;
    SetPassage(0);
    path.clear();
    if (own && target && !target->item && own->item.get() == this) {
        target->item = std::move(own->item);
        cellX = targetX;
        cellY = targetY;
    } else {
        // The way closed while it slid: it stays where it was.
        targetX = cellX;
        targetY = cellY;
    }
    SnapToCell();
}

void CM3MovingObjectItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || (layer != 22 && layer != 27) || removed)
        return;
    M3_DrawCentred(b->pictures[M3T_MOVING_OBJECT], x, y, 0.5, M3_ItemAlpha(appear, appearTime, 0.3, 0.7));
}

void CM3::TriggerMovingObjects()
{
    for (auto& c : cells)
        if (CM3MovingObjectItem* m = c ? AsMovingObject(c->item.get()) : nullptr)
            if (!m->moving)
                m->stepPending = true;
}

void CM3::ApplyHitsMovingObject(const CM3HitMask& mask, bool onlyMasked)
{
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            CM3MovingObjectItem* m = c ? AsMovingObject(c->item.get()) : nullptr;
            if (!m || !m->stepPending || m->moving || m->marked || c->IsShielded() || (onlyMasked && !mask.At(x, y)))
                continue;
            int best = 0, bestDir = 0;
            for (int d = 0; d < 4; ++d) {
                int dx = kRunDirections[d][0], dy = kRunDirections[d][1];
                int run = 0;
                const CM3Cell* prev = c;
                for (int k = 1; k <= kLongestRun; ++k) {
                    int nx = x + dx * k, ny = y + dy * k;
                    const CM3Cell* n = CellAt(nx, ny);
                    if (!n || !mask.At(nx, ny) || n->pendingBonusKind != 0 || CM3Cell::IsBusy(n) ||
                        M3_WallBetween(prev, dx, dy))
                        break;
                    int t = CM3Cell::GetItemType(n);
                    if (t != M3_ITEM_NONE && t != M3_ITEM_STANDART && !n->blastTarget)
                        break;
                    run = k;
                    prev = n;
                }
                if (run > best) {
                    best = run;
                    bestDir = d;
                }
            }
            if (best == 0)
                continue;
            m->path.clear();
            for (int k = 0; k <= best; ++k)
                m->path.emplace_back(x + kRunDirections[bestDir][0] * k, y + kRunDirections[bestDir][1] * k);
            m->SetPassage(1);
            m->targetX = m->path.back().first;
            m->targetY = m->path.back().second;
            m->moveTime = 0;
            m->moving = true;
            m->stepPending = false;
            m->moveDuration = kCellMove * best;
            PlaySample(M3S_IRONBOX_MOVING);
        }
    }
}

bool CM3::ShootIntoNeighbour(int x, int y, int direction)
{
    static const int kStep[4][2] = { { -1, 0 }, { 1, 0 }, { 0, 1 }, { 0, -1 } };
    if (direction < 0 || direction > 3)
        return false;
    int nx = x + kStep[direction][0], ny = y + kStep[direction][1];
    const CM3Cell* n = CellAt(nx, ny);
    if (!n || n->item || n->incoming || CM3Cell::IsBusy(n))
        return false;
    CM3HitMask mask;
    mask.Set(x, y);
    mask.Set(nx, ny);
    ApplyHitsMovingObject(mask, true);
    return true;
}
