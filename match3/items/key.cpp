/*
 * The key. Made by the factory; the swap test that lets it into a lock is
 * here. Its slides, the lock opening and drawing are this family's to write.
 */
#include "match3/items/key.h"

#include "effects/beam_particle_system.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/coin.h"

CM3KeyItem::CM3KeyItem()
{
    type = M3_ITEM_KEY;
}

CM3KeyItem::~CM3KeyItem() = default;

void CM3KeyItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3KeyItem::Render(int) {}

void CM3KeyItem::Remove()
{
    CM3Item::Remove();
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

bool CM3::StartKeyToLock(int, int, int, int)
{
    return false;
}

void CM3::ApplyHitsKey(const CM3HitMask&, bool) {}
