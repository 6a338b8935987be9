/*
 * The bottle. Made by the factory (the lower cell's item is no top); its
 * filling, bursting and drawing are this family's to write.
 */
#include "match3/items/bottle.h"

#include "effects/particle_system.h"

CM3BottleItem::CM3BottleItem()
{
    type = M3_ITEM_BOTTLE;
}

CM3BottleItem::~CM3BottleItem() = default;

void CM3BottleItem::AddDrop()
{
    ++drops;
}

void CM3BottleItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3BottleItem::Render(int) {}
