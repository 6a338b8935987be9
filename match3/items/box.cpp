/*
 * The box: a barrel that breaks when a neighbouring cell is hit. A box
 * with a shield (side 1 right, 2 top, 3 left, 4 bottom) takes hits from
 * that side on the shield, which only shakes, and stops blasts coming from
 * that side (the blast shaping reads HasBoxKind1..4).
 */
#include "match3/items/box.h"

#include <algorithm>
#include <cmath>

#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/item_util.h"
#include "services/resources/texture.h"

namespace {

// Damage to a box comes in two stages: the neighbour pass at the end only sets the marked flag or
// shakes the shield, and Remove later swaps the barrel for debris and an explosion. From then on
// the explosion pointer drives the item, since Update keeps a removed box unfinished while it is
// set and Render draws it in place of the barrel. The shield side set in the constructor is shared
// by the hit pass, the shield queries and the drawing, so its numbering must stay the same in all
// of them.
constexpr double kPi = 3.1415926535897932;

} // namespace

CM3BoxItem::CM3BoxItem(int v)
    : value(v)
{
    type = M3_ITEM_BOX;
    // Zero means no shield. The side queries ask for 1 to 4 only, so a plain barrel matches none
    // of them.
    shieldSide = v >= 1 && v <= 4 ? v : 0;
    if (v == 5)
        variant = g_engine->Random_Int(0, 2);
    tilt = g_engine->Random_Float(-0.1f, 0.1f);
    if (g_m3Board)
        g_m3Board->hadBoxes = true;
}

CM3BoxItem::~CM3BoxItem() = default;

void CM3BoxItem::ShieldHit()
{
    if (g_m3Board)
        g_m3Board->PlaySample(M3S_SHIELD_HIT);
    switch (shieldSide) {
    case 1: shakeX = -2.0; break;
    case 3: shakeX = 2.0; break;
    case 2: shakeY = 2.0; break;
    case 4: shakeY = -2.0; break;
    default: break;
    }
}

void CM3BoxItem::Update(double dt)
{
    // A removed box must go on updating while its explosion runs; finishing it at once would cut
    // the effect short.
    if (removed && !explosion) {
        removalFinished = 1;
        return;
    }
    if (appear) {
        appearClock += dt;
        if (appearClock > 1.0)
            appear = 0;
    }
    M3_UpdateParticles(explosion, dt);
    CM3Item::Update(dt);
    // The shake runs down by one per second and is clamped at zero from either side, so a hit that
    // sets 2 or -2 lasts two seconds and a resting shield stays at rest.
    shakeX = shakeX > 0 ? std::max(0.0, shakeX - dt) : std::min(0.0, shakeX + dt);
    shakeY = shakeY > 0 ? std::max(0.0, shakeY - dt) : std::min(0.0, shakeY + dt);
}

void CM3BoxItem::Remove()
{
    CM3* b = g_m3Board;
    // A second call returns here, so the sample, debris and explosion are started once.
    if (removed || !b)
        return;
    double px = x, py = y;
    CM3Item::Remove();
    b->PlaySample(M3S_BOX_EXPLOSION);
    M3_StartDebris(px, py, M3DEBRIS_BOX);
    explosion = M3_FireParticles(b->particleDescs[M3P_BOX_MECH_EXPLOSION], px + b->CellW / 2, py + b->CellH / 2);
}

void CM3BoxItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || (layer != 22 && layer != 27))
        return;
    // This test comes before the removed one because an exploding box is already removed.
    if (explosion) {
        explosion->Render(1.0);
        return;
    }
    if (removed)
        return;
    double a = marked ? std::clamp(1 - removalProgress, 0.0, 1.0) : M3_ItemAlpha(appear, appearClock, 0.3, 0.7);
    static const int kBarrels[3] = { M3T_BARREL_1, M3T_BARREL_2, M3T_BARREL_3 };
    M3_DrawCentred(b->pictures[kBarrels[std::clamp(variant, 0, 2)]], x, y, 0.5, a, tilt);
    if (shieldSide == 0)
        return;
    M3_DrawCentred(b->pictures[M3T_SHIELD_HUB], x - 5, y - 5, 0.5, a);
    static const double kAngles[5] = { 0, kPi / 2, 0, -kPi / 2, kPi };
    // The shake value is both clock and amplitude: from 2 down to 0 the sine makes six swings that
    // shrink from about 2 pixels, and it is zero at both ends, so the shield neither jumps at the
    // start nor at the stop.
    double ox = std::sin(std::abs(6 * kPi * shakeX)) * shakeX;
    double oy = std::sin(std::abs(6 * kPi * shakeY)) * shakeY;
    M3_DrawCentred(b->pictures[M3T_SHIELD_TOP], x + ox, y + oy, 0.5, a, kAngles[shieldSide]);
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

void CM3::ApplyNeighbourHitsBox(const CM3HitMask& mask)
{
    for (int x = 0; x < M3_COLUMNS; ++x) {
        for (int y = 0; y < M3_ROWS; ++y) {
            CM3Cell* c = CellAt(x, y);
            if (!c || c->IsShielded() || CM3Cell::GetItemType(c) != M3_ITEM_BOX)
                continue;
            auto* box = static_cast<CM3BoxItem*>(c->item.get());
            // A shield hit does not end the loop. With the shield on the right and hits on both
            // the right and lower cells, the right one shakes it and the lower one still breaks
            // the box.
            for (const auto& d : M3_HIT_NEIGHBOURS) {
                if (box->marked)
                    break;
                if (!mask.At(x + d[0], y + d[1]) || !CellAt(x + d[0], y + d[1]) || M3_WallBetween(c, d[0], d[1]))
                    continue;
                // The side the hit comes from: 1 right, 2 top, 3 left, 4 bottom.
                int from = d[0] > 0 ? 1 : d[0] < 0 ? 3 : d[1] < 0 ? 2 : 4;
                if (from == box->shieldSide)
                    box->ShieldHit();
                else
                    box->marked = 1;
            }
        }
    }
}
