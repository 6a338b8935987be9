/*
 * The box. Made by the factory with its shield side; its hit rule, its
 * breaking and its drawing are this family's to write.
 */
#include "match3/items/box.h"

#include "effects/particle_system.h"
#include "engine/engine.h"

CM3BoxItem::CM3BoxItem(int v)
    : value(v)
{
    type = M3_ITEM_BOX;
    shieldSide = v >= 1 && v <= 4 ? v : 0;
    if (g_m3Board)
        g_m3Board->hadBoxes = true;
}

CM3BoxItem::~CM3BoxItem() = default;

void CM3BoxItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    CM3Item::Update(dt);
}

void CM3BoxItem::Render(int) {}

void CM3BoxItem::Remove()
{
    CM3Item::Remove();
}

namespace {
bool BoxShield(const CM3Cell* c, int side)
{
    const CM3Item* it = c->item.get();
    return CM3Item::GetType(it) == M3_ITEM_BOX && static_cast<const CM3BoxItem*>(it)->shieldSide == side;
}
} // namespace

bool CM3Cell::HasBoxKind1() const { return BoxShield(this, 1); }
bool CM3Cell::HasBoxKind2() const { return BoxShield(this, 2); }
bool CM3Cell::HasBoxKind3() const { return BoxShield(this, 3); }
bool CM3Cell::HasBoxKind4() const { return BoxShield(this, 4); }

void CM3::ApplyNeighbourHitsBox(const CM3HitMask&) {}
