/*
 * The moving object. Made by the factory; its slides and drawing are this
 * family's to write.
 */
#include "match3/items/moving_object.h"

CM3MovingObjectItem::CM3MovingObjectItem()
{
    type = M3_ITEM_MOVING_OBJECT;
}

void CM3MovingObjectItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3MovingObjectItem::Render(int) {}

void CM3::TriggerMovingObjects() {}

void CM3::ApplyHitsMovingObject(const CM3HitMask&, bool) {}

bool CM3::ShootIntoNeighbour(int, int, int)
{
    return false;
}
