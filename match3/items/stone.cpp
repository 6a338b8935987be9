/*
 * The stone. Made by the factory with its kind; its breaking and drawing
 * are this family's to write.
 */
#include "match3/items/stone.h"

#include "effects/particle_system.h"

CM3StoneItem::CM3StoneItem(int k)
    : kind(k)
{
    type = M3_ITEM_STONE;
}

CM3StoneItem::~CM3StoneItem() = default;

bool CM3StoneItem::CanFall() const
{
    return kind != 1;
}

void CM3StoneItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3StoneItem::Render(int) {}

void CM3StoneItem::Remove()
{
    CM3Item::Remove();
}
