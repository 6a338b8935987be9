/*
 * The leaf. Made by the factory; its hit rule, breaking and drawing are
 * this family's to write.
 */
#include "match3/items/leaf.h"

CM3LeafItem::CM3LeafItem()
{
    type = M3_ITEM_LEAF;
}

void CM3LeafItem::Update(double)
{
    if (removed)
        removalFinished = 1;
}

void CM3LeafItem::Render(int) {}

void CM3LeafItem::Remove()
{
    CM3Item::Remove();
}

void CM3::ApplyNeighbourHitsLeaf(const CM3HitMask&) {}
