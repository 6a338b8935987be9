/*
 * The leaf: a hedge block that a hit on a neighbouring cell breaks. It
 * never falls and takes no part in lines.
 */
#include "match3/items/leaf.h"

#include <algorithm>

#include "engine/engine.h"
#include "match3/items/item_util.h"

CM3LeafItem::CM3LeafItem()
{
    type = M3_ITEM_LEAF;
    variant = g_engine->Random_Int(0, 2);
    angle = g_engine->Random_Float(-0.2f, 0.2f);
}

// A removed leaf reports itself finished on the next update, since its debris is started
// separately in Remove. The appear flag lasts just over one second and then stops feeding the fade
// in Render.
void CM3LeafItem::Update(double dt)
{
    if (removed) {
        removalFinished = 1;
        return;
    }
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
}

void CM3LeafItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || layer != 14 || removed)
        return;
    static const int kPictures[3] = { M3T_TREE_BLOCK_1, M3T_TREE_BLOCK_2, M3T_TREE_BLOCK_3 };
    M3_DrawCentred(b->pictures[kPictures[std::clamp(variant, 0, 2)]], x, y, 0.5,
                   M3_ItemAlpha(appear, appearTime, 0.3, 0.7), angle);
}

void CM3LeafItem::Remove()
{
    CM3* b = g_m3Board;
    if (removed || !b)
        return;
    // The position is copied before the base removal runs, so the debris starts where the leaf
    // stood whatever that call does to x and y.
    double px = x, py = y;
    CM3Item::Remove();
    b->PlaySample(M3S_BREAK_LEAF);
    M3_StartDebris(px, py, M3DEBRIS_LEAF);
}

void CM3::ApplyNeighbourHitsLeaf(const CM3HitMask& mask)
{
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            // A shielded cell protects its leaf: it is skipped before any neighbour is looked at.
            if (!c || c->IsShielded() || CM3Cell::GetItemType(c) != M3_ITEM_LEAF)
                continue;
            CM3Item* leaf = c->item.get();
            // One hit neighbour with no wall between is enough; once marked is set, further hits
            // change nothing. Only the mark is made here, not the removal.
            for (const auto& d : M3_HIT_NEIGHBOURS)
                if (!leaf->marked && mask.At(x + d[0], y + d[1]) && !M3_WallBetween(c, d[0], d[1]))
                    leaf->marked = 1;
        }
    }
}
