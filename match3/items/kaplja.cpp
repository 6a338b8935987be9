/*
 * The drop. Made by the factory; the swap test that lets it drop onto a
 * gold shape or into a bottle is here. Its falling in, drawing and removal
 * are this family's to write.
 */
#include "match3/items/kaplja.h"

#include "effects/particle_system.h"
#include "match3/items/coin.h"
#include "services/resources/texture.h"

CM3KapljaItem::CM3KapljaItem()
{
    type = M3_ITEM_KAPLJA;
}

CM3KapljaItem::~CM3KapljaItem() = default;

void CM3KapljaItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3KapljaItem::Render(int) {}

void CM3KapljaItem::Remove()
{
    CM3Item::Remove();
}

bool CM3::CanKapljaDrop(CM3Item* const* grid, int x1, int y1, int x2, int y2) const
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2) || x1 != x2)
        return false;
    if (CM3Item::GetType(grid[M3_Index(x1, y1)]) != M3_ITEM_KAPLJA &&
        CM3Item::GetType(grid[M3_Index(x2, y2)]) != M3_ITEM_KAPLJA)
        return false;
    const CM3Cell* below = CellAt(x1, std::max(y1, y2) + 1);
    if (!below)
        return false;
    return below->item && (below->item->type == M3_ITEM_BOTTLE || CoinValue(below->item.get()) == 4);
}
