/*
 * The stump. Made by the factory with its block state, wanted colour,
 * count and predecessor; collecting, disappearing and drawing are this
 * family's to write. Pieces fly into it from their own removal.
 */
#include "match3/items/stump.h"

#include "effects/curve_mover.h"

CM3StumpItem::CM3StumpItem(int st, int k, int count, int px, int py)
    : state(st), kind(k), remaining(count), needed(count), predecessorX(px), predecessorY(py)
{
    type = M3_ITEM_STUMP;
}

CM3StumpItem::~CM3StumpItem() = default;

void CM3StumpItem::Update(double)
{
    if (removed)
        removalFinished = 1;
}

void CM3StumpItem::Render(int) {}

void CM3StumpItem::Remove()
{
    CM3Item::Remove();
}
