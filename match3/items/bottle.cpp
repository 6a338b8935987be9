/*
 * The bottle, two cells tall. The upper cell's item (the top) runs it:
 * it claims the drops in the column above, brings a new drop to the
 * column's drop cell while the board is quiet, and with three drops it
 * swells for half a second and bursts, hitting the six cells round it
 * unless a wall or a box's shield faces it. The lower cell's item only
 * occupies its cell.
 */
#include "match3/items/bottle.h"

#include <algorithm>

#include "effects/particle_system.h"
#include "match3/items/box.h"
#include "match3/items/item_util.h"
#include "match3/items/kaplja.h"
#include "services/resources/matrix3.h"
#include "services/resources/texture.h"

namespace {

// Whether a drop may take cell c's place: an item that would stand in its
// way is removed first; anything else, or an item on the move, prevents it.
bool MakeRoomForDrop(CM3Cell* c)
{
    if (c->incoming)
        return false;
    CM3Item* it = c->item.get();
    if (!it)
        return true;
    if (it->falling || it->swapMoving)
        return false;
    switch (it->type) {
    case M3_ITEM_STANDART:
    case M3_ITEM_BONUS:
    case M3_ITEM_STONE:
    case M3_ITEM_BOX:
    case M3_ITEM_LEAF:
        it->Remove();
        // Remove leaves the slot empty; an item that stays is taken here.
        if (c->item)
            g_m3Board->removing.push_back(std::move(c->item));
        return true;
    default:
        return false;
    }
}

// Whether a wall or a facing shield keeps the burst of the bottle whose
// upper cell is (x, y) from the cell at offset (dx, dy) of it.
bool Shielded(const CM3& b, int x, int y, int dx, int dy)
{
    const CM3Cell* c = b.CellAt(x + dx, y + dy);
    if (dx != 0) {
        // Beside the bottle: the bottle cell of that row has the wall.
        const CM3Cell* own = b.CellAt(x, y + dy);
        bool wall = own && (dx < 0 ? own->HasLeftWall() : own->HasRightWall());
        return wall || (dx < 0 ? c->HasBoxKind1() : c->HasBoxKind3());
    }
    if (dy < 0)
        return c->HasBottomWall() || c->HasBoxKind4();
    const CM3Cell* lower = b.CellAt(x, y + 1);
    return (lower && lower->HasBottomWall()) || c->HasBoxKind2();
}

} // namespace

CM3BottleItem::CM3BottleItem()
{
    type = M3_ITEM_BOTTLE;
}

CM3BottleItem::~CM3BottleItem() = default;

void CM3BottleItem::AddDrop()
{
    CM3* b = g_m3Board;
    if (drops == 0 && b)
        system = M3_FireParticles(b->particleDescs[M3P_BOTTLE], x + 27, y + 81);
    ++drops;
}

void CM3BottleItem::ClaimDrops()
{
    CM3* b = g_m3Board;
    bool found = false;
    for (int row = cellY - 1; b->CellAt(cellX, row); --row) {
        CM3Cell* c = b->CellAt(cellX, row);
        for (CM3Item* it : { c->item.get(), c->incoming.get() }) {
            if (CM3Item::GetType(it) != M3_ITEM_KAPLJA)
                continue;
            found = true;
            auto* drop = static_cast<CM3KapljaItem*>(it);
            if (drop->state == 0)
                drop->state = 2;
        }
    }
    if (found || b->quietTime <= 0.5)
        return;
    for (int row = cellY - 1; b->CellAt(cellX, row); --row) {
        CM3Cell* c = b->CellAt(cellX, row);
        if (c->attr.Kaplja == 0)
            continue;
        if (MakeRoomForDrop(c)) {
            auto drop = std::make_unique<CM3KapljaItem>();
            drop->state = 2;
            drop->cellX = drop->targetX = cellX;
            drop->cellY = drop->targetY = row;
            drop->SnapToCell();
            c->item = std::move(drop);
        }
        return;
    }
}

void CM3BottleItem::Burst()
{
    CM3* b = g_m3Board;
    M3_StartDebris(x, y, M3DEBRIS_BOTTLE);
    CM3HitMask mask;
    double cx, cy;
    M3_CellCentre(cellX, cellY, &cx, &cy);
    for (int row = cellY; row <= cellY + 1; ++row) {
        CM3Cell* c = b->CellAt(cellX, row);
        if (!c)
            continue;
        c->blastTarget = 1;
        c->waveDelay = 0;
        if (!c->explosion[0])
            c->explosion[0] = M3_FireParticles(b->particleDescs[M3P_BOTTLE_EXPLOSION], cx, cy);
    }

    static const int kAround[6][2] = { { 0, -1 }, { 0, 2 }, { -1, 0 }, { -1, 1 }, { 1, 0 }, { 1, 1 } };
    for (const auto& d : kAround) {
        int tx = cellX + d[0], ty = cellY + d[1];
        CM3Cell* c = b->CellAt(tx, ty);
        if (!c || c->blastTarget)
            continue;
        if (Shielded(*b, cellX, cellY, d[0], d[1]))
            continue;
        c->AreaEffect(cellX, cellY, 0.0, false);
        if (!c->item || c->item->marked)
            mask.Set(tx, ty);
    }

    for (int row = cellY; row <= cellY + 1; ++row) {
        CM3Cell* c = b->CellAt(cellX, row);
        if (!c)
            continue;
        mask.Set(cellX, row);
        if (CM3Cell::GetItemType(c) == M3_ITEM_BOTTLE)
            c->item->marked = 1;
    }
    if (system)
        system->Stop(false);
    b->PlaySample(M3S_ROCKET_START);
    b->PlaySample(M3S_BREAK_ICE);
    b->RunBottleBurstHits(mask);
}

void CM3BottleItem::Update(double dt)
{
    CM3* b = g_m3Board;
    if (removed || !b) {
        removalFinished = 1;
        return;
    }
    if (!top) {
        CM3Item::Update(dt);
        return;
    }
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }
    if (drops < 3) {
        ClaimDrops();
    } else if (!marked) {
        if (!bursting) {
            bursting = 1;
        } else {
            burstClock += 2 * dt;
            if (burstClock >= 1.0)
                Burst();
        }
    }
    if (system)
        system->Update(float(dt));
    CM3Item::Update(dt);
}

void CM3BottleItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || !top || (layer != 14 && layer != 27) || removalFinished)
        return;
    double a = marked ? std::clamp(1 - removalProgress, 0.0, 1.0) : M3_ItemAlpha(appear, appearClock, 0.3, 0.7);
    // The bottle swells about its point (80, 125) as it is about to burst.
    double s = 0.5 + 0.1 * burstClock;
    CMatrix3 m, step;
    m.SetTranslation(-80.0f, -125.0f);
    step.SetScale(float(s), float(s));
    CMatrix3::Multiply(m, step, m);
    step.SetTranslation(float(40 + x - 10), float(63 + y - 2));
    CMatrix3::Multiply(m, step, m);
    auto glass = [&](const CTexture* pic) {
        CTexture::RenderQuad(pic, m, a, false);
        CTexture::RenderQuad(pic, m, a * burstClock, true);
    };
    glass(b->pictures[M3T_BOTTLE]);
    if (drops > 0) {
        CMatrix3 liquid, move;
        liquid.SetScale(0.5f, float(0.5 * std::min(drops, 3) / 3));
        move.SetTranslation(float(x - 10), float(y + 2 + (3 - std::min(drops, 3)) * 35));
        CMatrix3::Multiply(liquid, move, liquid);
        CTexture::RenderQuad(b->pictures[M3T_BOTTLE_LIQUID], liquid, a, false);
    }
    if (system)
        system->Render(a);
    glass(b->pictures[M3T_BOTTLE_FRONT]);
}
