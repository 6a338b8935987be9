/*
 * The stump: a two-by-two block whose main (top-left) cell collects
 * ordinary pieces of one colour. It waits behind its lock while a stump it
 * names as its predecessor still stands; then every matched piece of its
 * colour flies into it (the piece's removal sends it), and once as many
 * have arrived as it needs, its whole block is cleared.
 */
#include "match3/items/stump.h"

#include <algorithm>
#include <cstdio>

#include "effects/curve_mover.h"
#include "match3/items/item_util.h"
#include "services/resources/font.h"
#include "services/resources/texture.h"

// The count fills both remaining and needed; Update lowers only remaining. A negative predecessor
// coordinate means that the stump waits for nobody.
CM3StumpItem::CM3StumpItem(int st, int k, int count, int px, int py)
    : state(st), kind(k), remaining(count), needed(count), predecessorX(px), predecessorY(py)
{
    type = M3_ITEM_STUMP;
}

CM3StumpItem::~CM3StumpItem() = default;

// While the predecessor stands this returns before touching lockFade, which keeps its starting
// 1.0, so the lock stays fully drawn.
void CM3StumpItem::UpdateLock(double dt)
{
    CM3* b = g_m3Board;
    if (predecessorX < 0 || predecessorY < 0) {
        wanting = true;
        lockFade = 0;
        return;
    }
    if (CM3Cell::GetItemType(b->CellAt(predecessorX, predecessorY)) == M3_ITEM_STUMP)
        return;
    if (!unlockedSoundPlayed) {
        unlockedSoundPlayed = true;
        b->PlaySample(M3S_LOCK_UNLOCKED);
    }
    wanting = true;
    // At 2 per second the lock is gone in half a second; a frame of 0.1 s takes it from 1.0 to
    // 0.8.
    lockFade = std::max(0.0, lockFade - 2 * dt);
}

void CM3StumpItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    UpdateLock(dt);
    // The fade must come before the state test below: stumps whose state is not 2 return there,
    // and they too have to reach removalFinished.
    if (removed && fading) {
        alpha -= 2 * dt;
        if (alpha <= 0) {
            alpha = 0;
            removalFinished = 1;
        }
    }
    if (state != 2)
        return;
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    // A finished curve is only reset here and erased after the loop, since erasing inside would
    // invalidate the iteration.
    for (auto& curve : arriving) {
        curve->UpdateEaseIn(dt);
        if (!curve->finished)
            continue;
        curve.reset();
        // With three needed, the first two arrivals leave 2 and 1 and stop here; the third leaves
        // 0 and clears the block. Later arrivals push remaining below zero, and marked keeps them
        // from clearing again.
        if (--remaining >= 1 || marked)
            continue;
        CM3Cell* own = b->CellAt(cellX, cellY);
        if (!own || own->item.get() != this)
            continue;
        // The whole block goes.
        marked = 1;
        static const int kBlock[3][2] = { { 1, 0 }, { 1, 1 }, { 0, 1 } };
        for (const auto& d : kBlock)
            if (CM3Cell* c = b->CellAt(cellX + d[0], cellY + d[1]))
                if (c->item)
                    c->item->marked = 1;
    }
    arriving.erase(std::remove(arriving.begin(), arriving.end(), nullptr), arriving.end());
}

void CM3StumpItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || state != 2 || removalFinished || (layer != 3 && layer != 27 && layer != 37))
        return;
    const CTexture* wanted = kind >= 1 && kind <= b->ItemKindCount ? b->kinds[kind - 1].picture : nullptr;
    if (layer == 37) {
        for (const auto& curve : arriving)
            if (curve)
                CTexture::Render(wanted, curve->x, curve->y, 1.0, 0.5, 0, false);
        return;
    }
    // The smaller of the two fades wins, so a stump removed while still appearing does not jump to
    // full strength.
    double a = std::min(M3_ItemAlpha(appear, appearTime, 0.3, 0.7), alpha);
    CTexture::Render(b->pictures[M3T_STUMP_BOTTOM], x, y, a, 0.5, 0, false);
    if (wanting)
        CTexture::Render(wanted, x + 30, y + 18, a, 0.5, 0, false);
    CTexture::Render(b->pictures[M3T_STUMP_GLASS], x, y, a, 0.5, 0, false);
    CTexture::Render(b->pictures[M3T_STUMP_TOP], x, y, a, 0.5, 0, false);
    if (b->smallFont) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", std::max(0, remaining));
        double w = b->smallFont->GetTextWidth(text, 0.7);
        // The counter and the lock cross-fade: at lockFade 0.25 the number has 0.75 of the alpha
        // and the lock 0.25.
        b->smallFont->RenderAlpha(x + 61 - w / 2, y + 67, text, (1 - lockFade) * a, 0.7, 0);
    }
    CTexture::Render(b->pictures[M3T_COIN_LOCK], x + 19, y - 10, lockFade * a, 0.5, 0, false);
}

// Only starts the fade; removalFinished waits until Update has brought alpha down to 0.
void CM3StumpItem::Remove()
{
    CM3* b = g_m3Board;
    if (removed || !b)
        return;
    CM3Item::Remove();
    b->PlaySample(M3S_STUMP_DISAPPEARS);
    fading = true;
}
