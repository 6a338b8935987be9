/*
 * The stone: a block that lines do not touch; blasts, rockets and cannon
 * balls break it. A stone of kind 1 is set in the ground and never moves;
 * the loose stones of the other kinds fall with the pieces.
 */
#include "match3/items/stone.h"

#include <algorithm>

#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/items/item_util.h"

CM3StoneItem::CM3StoneItem(int k)
    : kind(k)
{
    type = M3_ITEM_STONE;
    variant = g_engine->Random_Int(0, 2);
}

CM3StoneItem::~CM3StoneItem() = default;

bool CM3StoneItem::CanFall() const
{
    return kind != 1;
}

void CM3StoneItem::Update(double dt)
{
    if (removed && !explosion) {
        removalFinished = 1;
        return;
    }
    if (appear) {
        appearTime += dt;
        if (appearTime > 1.0)
            appear = 0;
    }
    M3_UpdateParticles(explosion, dt);
    CM3Item::Update(dt);
}

void CM3StoneItem::Render(int layer)
{
    const CM3* b = g_m3Board;
    if (!b || (layer != 20 && layer != 21 && layer != 27))
        return;
    if (explosion) {
        if (layer != 20)
            explosion->Render(1.0);
        return;
    }
    if (removed)
        return;
    double a = M3_ItemAlpha(appear, appearTime, 0.3, 0.7);
    if (layer == 20) {
        if (kind == 1)
            M3_DrawCentred(b->pictures[M3T_STONE_SHADOW], x, y, 0.5, a);
        return;
    }
    static const int kGround[3] = { M3T_STONE_WALL_1, M3T_STONE_WALL_2, M3T_STONE_WALL_3 };
    static const int kLoose[3] = { M3T_STONE_WALL_BOMB_1, M3T_STONE_WALL_BOMB_2, M3T_STONE_WALL_BOMB_3 };
    int v = std::clamp(variant, 0, 2);
    M3_DrawCentred(b->pictures[kind == 1 ? kGround[v] : kLoose[v]], x, y, 0.5, a);
}

void CM3StoneItem::Remove()
{
    CM3* b = g_m3Board;
    if (removed || !b)
        return;
    double px = x, py = y;
    CM3Item::Remove();
    if (kind == 1) {
        M3_StartDebris(px, py, M3DEBRIS_STONE_GROUND);
        b->PlaySample(M3S_GROUND_CLEAR);
    } else {
        M3_StartDebris(px, py, M3DEBRIS_STONE_DROPPING);
    }
    explosion = M3_FireParticles(b->particleDescs[M3P_STONE_EXPLOSION], px + b->CellW / 2, py + b->CellH / 2);
}
