/*
 * The cannon. Made by the factory with its kind; its set-up, shots and
 * drawing are this family's to write.
 */
#include "match3/items/cannon.h"

#include "effects/particle_system.h"

CM3CannonItem::CM3CannonItem()
{
    type = M3_ITEM_CANNON;
}

CM3CannonItem::~CM3CannonItem() = default;

void CM3CannonItem::SetKind(int k)
{
    kind = k;
    fuseX = muzzleX = shotX = cellX;
    fuseY = muzzleY = shotY = cellY;
    direction = 0;
}

void CM3CannonItem::Update(double dt)
{
    (void)dt;
    if (removed)
        removalFinished = 1;
}

void CM3CannonItem::Render(int) {}

void CM3::ApplyHitsCannon(const CM3HitMask&) {}

bool CM3::IsCannonTarget(int, int) const
{
    return false;
}
