/*
 * The drop: a water drop that falls straight with the pieces. Resting on a
 * gold shape it turns the shape into gold; resting on a bottle it falls in
 * and fills it. Its removal is that last fall: it leaves its cell, drops
 * one row in 0.2 s and fades, then hands itself to what lies below. The
 * swap test that lets it drop is here too.
 */
#include "match3/items/kaplja.h"

#include <algorithm>
#include <vector>

#include "effects/beam_particle_system.h"
#include "effects/particle_system.h"
#include "effects/scene.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/bottle.h"
#include "match3/items/coin.h"
#include "match3/items/item_util.h"
#include "services/resources/texture.h"

// Builds the looping idle animation and two shine effects from the board's shared scene and
// descriptions. From then on Update watches the cell below a resting drop; a shape or bottle there
// makes it call Remove, which only starts the last fall. Later Updates advance dropProgress,
// Render fades the drop by it, and once it passes 1 the item below gets its effect or its water
// and removalFinished is set.
CM3KapljaItem::CM3KapljaItem()
{
    type = M3_ITEM_KAPLJA;
    CM3* b = g_m3Board;
    if (!b)
        return;
    if (CScene2D* scene = b->scenes[M3SC_DROP_IDLE]) {
        anim = std::make_unique<CSceneAnimation>();
        anim->scene = scene;
        anim->SetFps(30);
        anim->SetLoop(true);
    }
    for (int i = 0; i < 2; ++i) {
        shine[i] = std::make_unique<CParticleSystem>();
        shine[i]->SetDesc(b->particleDescs[i == 0 ? M3P_DROP_SHINING : M3P_DROP_SHINING1]);
        shine[i]->Fire();
    }
}

CM3KapljaItem::~CM3KapljaItem() = default;

void CM3KapljaItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    double cx, cy;
    if (removed) {
        // This runs before the progress is advanced, so the landing is handled on the Update after
        // the one that passes 1. The item below is looked up afresh, since no pointer to it is
        // kept during the fall.
        if (dropProgress > 1.0) {
            removalFinished = 1;
            CM3Cell* below = b->CellAt(cellX, cellY + 1);
            CM3Item* it = below ? below->item.get() : nullptr;
            if (CM3CoinItem* coin = AsCoin(it)) {
                M3_CellCentre(below->x, below->y, &cx, &cy);
                coin->slots[1] = M3_FireParticles(b->particleDescs[M3P_COIN_FROM_SHAPE2], cx, cy);
            } else if (CM3Item::GetType(it) == M3_ITEM_BOTTLE) {
                static_cast<CM3BottleItem*>(it)->AddDrop();
            }
            return;
        }
    }
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    // A drop still falling or being swapped is not at rest, so it must not react to what it passes
    // over.
    if (!removed && !falling && !swapMoving) {
        CM3Cell* below = b->CellAt(cellX, cellY + 1);
        CM3Item* it = below ? below->item.get() : nullptr;
        // Value 4 is the shape form. The coin's transform starts together with the fall, with its
        // first effect in slots[0]; the landing above adds the second in slots[1].
        if (CoinValue(it) == 4) {
            auto* coin = static_cast<CM3CoinItem*>(it);
            coin->transform = 1;
            M3_CellCentre(below->x, below->y, &cx, &cy);
            coin->slots[0] = M3_FireParticles(b->particleDescs[M3P_COIN_FROM_SHAPE1], cx, cy);
            Remove();
        } else if (CM3Item::GetType(it) == M3_ITEM_BOTTLE) {
            // The bottle gets nothing yet: AddDrop waits for the landing.
            Remove();
        }
        // Remove may just have run, and a drop on its last fall must not be offered as a hint.
        if (!removed && b->hints)
            b->hints->OfferKapljaHint(this);
    }
    if (dropping) {
        // Five per second makes the one-row fall last 0.2 s; a frame of 0.02 s adds 0.1. cellX and
        // cellY stay at the starting cell throughout, because both ends of the path are worked out
        // from them.
        dropProgress += 5 * dt;
        double x0, y0, x1, y1;
        b->GetCellPosition(cellX, cellY, &x0, &y0);
        b->GetCellPosition(cellX, cellY + 1, &x1, &y1);
        x = x0 + (x1 - x0) * dropProgress;
        y = y0 + (y1 - y0) * dropProgress;
    }
    if (anim)
        anim->Update(dt);
    for (auto& s : shine)
        if (s)
            s->Update(float(dt));
    CM3Item::Update(dt);
}

void CM3KapljaItem::Remove()
{
    CM3* b = g_m3Board;
    // A second call would otherwise set dropProgress back to 0 and restart the fall.
    if (removed || !b)
        return;
    CM3Item::Remove();
    dropping = true;
    dropProgress = 0;
    targetX = cellX;
    targetY = cellY + 1;
    bounce = 0;
    bouncePhase = 0;
    for (auto& s : shine)
        if (s)
            s->Stop(false);
    b->PlaySample(state == 2 ? M3S_BOTTLE_DROP : M3S_GOLD_TO_SHAPE);
    if (b->hints)
        b->hints->MarkKapljaHintDone(this);
}

void CM3KapljaItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || (layer != 17 && layer != 27) || removalFinished)
        return;
    if (burstBeam)
        burstBeam->Render(1.0);
    double a = M3_ItemAlpha(appear, appearTime, 0.3, 0.7);
    // The fall's own fade replaces the appear ramp, but during the closing fly-away the shared
    // alpha stays in force. The clamp matters because dropProgress can end above 1.
    if (removed && !b->flyAway)
        a = std::clamp(1 - dropProgress, 0.0, 1.0);
    double cx = x + b->CellW / 2.0, cy = y + b->CellH / 2.0;
    if (anim && anim->scene) {
        // A drop a bottle has claimed takes the bottle's water.
        CTexture* water = b->pictures[state == 2 ? M3T_KAPLJA_TEXTURE : M3T_WATERDROP];
        // The scene belongs to the board and is shared, so its textures are swapped for this one
        // draw and put back after it. Each material's texture is saved, even where none is
        // replaced, so that the indices match when restoring.
        std::vector<CTexture*> own;
        for (auto& m : anim->scene->materials) {
            own.push_back(m->texture);
            if (water && !water->region)
                m->texture = water;
        }
        anim->Render(a, cx, cy, 0, 1.0);
        for (size_t i = 0; i < own.size(); ++i)
            anim->scene->materials[i]->texture = own[i];
    } else {
        M3_DrawCentred(b->pictures[state == 2 ? M3T_KAPLJA_TEXTURE : M3T_WATERDROP], x, y, 1.0, a);
    }
    if (shine[0]) {
        shine[0]->MoveTo(float(cx), float(cy + 20), true);
        shine[0]->Render(a);
    }
    if (shine[1]) {
        shine[1]->MoveTo(float(cx), float(cy + 10), true);
        shine[1]->Render(a);
    }
}

// Takes only a swap within one column with a drop in either of the two grid cells. What lies below
// is read from the board's cells, not from grid, as that row is outside the swap.
bool CM3::CanKapljaDrop(CM3Item* const* grid, int x1, int y1, int x2, int y2) const
{
    if (!M3_OnBoard(x1, y1) || !M3_OnBoard(x2, y2) || x1 != x2)
        return false;
    if (CM3Item::GetType(grid[M3_Index(x1, y1)]) != M3_ITEM_KAPLJA &&
        CM3Item::GetType(grid[M3_Index(x2, y2)]) != M3_ITEM_KAPLJA)
        return false;
    // Looks under the lower of the two cells: for rows 3 and 4 this is row 5. Without a cell there
    // the drop has nothing to land in.
    const CM3Cell* below = CellAt(x1, std::max(y1, y2) + 1);
    if (!below)
        return false;
    return below->item && (below->item->type == M3_ITEM_BOTTLE || CoinValue(below->item.get()) == 4);
}
