/*
 * Fog and black fog over cells.
 *
 * Fog hides a cell and holds its item until a hit next to it blows it
 * away: the fog rises off the cell and, 0.3 s after it starts, the cell is
 * free. Black fog darkens a cell; a hit next to it clears it, and it creeps
 * back one step per move, dark again ten moves later (while the level is
 * younger than three minutes).
 */
#include <algorithm>
#include <cmath>

#include "effects/particle_system.h"
#include "engine/engine.h"
#include "match3/board_local.h"
#include "match3/items/item_util.h"

namespace {

// The darkness a black-fog cell heads for, by its counter (0 full dark).
constexpr float kBlackFogAlpha[11] = { 1.0f, 0.75f, 0.65f, 0.6f, 0.55f, 0.45f, 0.4f, 0.3f, 0.2f, 0.15f, 0.0f };
constexpr int kBlackFogClear = 10;

// Whether a neighbour of c (below, above, right, left) is hit with no wall
// between.
bool HitBeside(const CM3HitMask& mask, const CM3Cell* c)
{
    for (const auto& d : M3_HIT_NEIGHBOURS)
        if (mask.At(c->x + d[0], c->y + d[1]) && !M3_WallBetween(c, d[0], d[1]))
            return true;
    return false;
}

} // namespace

void CM3::AddFog(int x, int y)
{
    CM3Cell* c = CellAt(x, y);
    if (!c)
        return;
    c->fog = 1;
    c->fogBlocked = 1;
    int k = g_engine->Random_Int(0, 2);
    double cx, cy;
    M3_CellCentre(x, y, &cx, &cy);
    c->fogSystem = M3_FireParticles(particleDescs[M3P_ITEM_FOG1 + k], cx, cy);
    c->fogRiseAccel = k * 1.5 + 2.0;
}

void CM3::ApplyNeighbourHitsFog(const CM3HitMask& mask)
{
    for (auto& c : cells) {
        if (!c || !c->fog || c->fogClearRequest || c->fogClearClock > 0 || c->HasZhuk() || c->IsLocked())
            continue;
        if (HitBeside(mask, c.get()))
            c->fogClearRequest = 1;
    }
}

void CM3Cell::UpdateFog(double dt)
{
    CM3* b = g_m3Board;
    if (!b)
        return;
    if (fogClearRequest && fogClearClock == 0) {
        fogClearRequest = 0;
        if (fogSystem)
            fogSystem->Stop(false);
        fogClearClock = 0.0001;
        b->PlaySample(M3S_FOG_DISABLED);
    }
    M3_UpdateParticles(fogSystem, dt);
    if (fogClearClock <= 0)
        return;
    fogClearClock += dt;
    if (fogClearClock > 0.3) {
        fog = 0;
        fogBlocked = 0;
    }
    fogRiseSpeed += fogRiseAccel * dt;
    fogOffset += fogRiseSpeed;
    if (fogSystem) {
        double cx, cy;
        M3_CellCentre(x, y, &cx, &cy);
        fogSystem->MoveTo(float(cx), float(cy - fogOffset), true);
    }
}

void CM3::AddBlackFog(int x, int y)
{
    CM3Cell* c = CellAt(x, y);
    if (!c)
        return;
    c->blackFogCounter = 0;
    c->blackFogTarget = 1.0f;
    c->blackFogAlpha = 1.0f;
    double cx, cy;
    M3_CellCentre(x, y, &cx, &cy);
    c->blackFogSystem = M3_FireParticles(particleDescs[M3P_BLACK_FOG], cx, cy);
}

void CM3::UpdateBlackFog(const CM3HitMask& mask, int moveNumber)
{
    bool newMove = moveNumber != blackFogMove;
    blackFogMove = moveNumber;
    for (auto& c : cells) {
        if (!c || c->attr.BlackFog == 0)
            continue;
        c->blackFogCounter = std::clamp(c->blackFogCounter, 0, kBlackFogClear);
        c->blackFogTarget = kBlackFogAlpha[c->blackFogCounter];
        if (newMove && levelClock < 180 && c->blackFogCounter > 0)
            --c->blackFogCounter;
        if (c->IsLocked() || !HitBeside(mask, c.get()))
            continue;
        bool wasDark = c->blackFogCounter == 0;
        c->blackFogCounter = kBlackFogClear;
        c->blackFogTarget = 0.0f;
        if (wasDark && !IsSamplePlaying(M3S_REMOVE_AURORA))
            PlaySample(M3S_REMOVE_AURORA);
    }
}

void CM3Cell::UpdateBlackFog(double dt)
{
    if (!blackFogSystem)
        return;
    float target = std::clamp(blackFogTarget, 0.0f, 1.0f);
    float a = blackFogAlpha;
    if (a < target)
        a = std::min(target, a + float(dt));
    else if (a > target)
        a = std::max(target, a - 4 * float(dt));
    if (std::abs(a - target) < 0.05f)
        a = target;
    blackFogAlpha = std::clamp(a, 0.0f, 1.0f);
    blackFogTarget = target;
    M3_UpdateParticles(blackFogSystem, dt);
}
