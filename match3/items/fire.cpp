/*
 * The fire source and the fire. Made by the factory with its kind; the
 * fire rule, the count-down and the source's update are this family's to
 * write. The cell's own burning clocks are in the cell update.
 */
#include "match3/items/fire.h"

#include "effects/particle_system.h"

CM3FireSourceItem::CM3FireSourceItem(int k)
    : kind(k)
{
    type = M3_ITEM_FIRE_SOURCE;
    if (g_m3Board)
        g_m3Board->fireReach = 0;
}

CM3FireSourceItem::~CM3FireSourceItem() = default;

void CM3FireSourceItem::Update(double dt)
{
    (void)dt;
    if (removed)
        removalFinished = 1;
}

void CM3FireSourceItem::Render(int) {}

void CM3FireSourceItem::Remove()
{
    CM3Item::Remove();
}

void CM3::ApplyHitsFire(const CM3HitMask&, bool) {}

void CM3::CountDownFire() {}

bool CM3::MarkFireSourcesForRemoval()
{
    return true;
}
