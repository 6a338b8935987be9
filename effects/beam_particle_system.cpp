/*
 * The beam emitter.
 *
 * Beams live in one pool of 1500 records. Each frame ages, turns and
 * stretches the live beams and fades them in over the appearing interval of
 * their life and towards the end alpha after it; then new beams are emitted
 * at the description's rate, the fraction carried from frame to frame. A new
 * beam takes 14 values from the engine's generator in a fixed order.
 */
#include "effects/beam_particle_system.h"

#include <algorithm>
#include <cmath>

#include "effects/colour_local.h"
#include "effects/emission_local.h"
#include "engine/engine.h"
#include "services/resources/texture.h"

namespace {

// Runs one emitter: SetDesc attaches a description and resets the state, Fire or FireAt starts the
// clock, Update moves the beams and calls Emit for new ones, and Render draws each live beam as
// one textured quad. The emitter's age doubles as its state: kStopped, kEndless, or the seconds
// since firing. Stopping ends emission only; beams already alive go on through Update until their
// life runs out. liveCount has to change together with the pool, since IsFinished relies on it.
float R(float a, float b)
{
    return g_engine->Random_Float(a, b);
}

} // namespace

CBeamParticleSystem::CBeamParticleSystem()
{
    pool.Init(kMaxBeams);
}

bool CBeamParticleSystem::SetDesc(CBeamParticleDesc* d)
{
    valid = false;
    desc = d;
    pointX = d ? d->Tx : 0.0f;
    pointY = d ? d->Ty : 0.0f;
    emissionResidue = 0;
    liveCount = 0;
    pool.Init(kMaxBeams);
    age = kStopped;
    valid = desc != nullptr;
    return true;
}

// Restarts the clock without touching live beams or the carried fraction, so firing again adds to
// what is already on screen.
void CBeamParticleSystem::Fire()
{
    if (!desc)
        return;
    pointX = desc->Tx;
    pointY = desc->Ty;
    age = desc->Lifetime == -1.0f ? kEndless : 0.0f;
}

void CBeamParticleSystem::FireAt(float x, float y)
{
    if (!desc)
        return;
    // Fire comes first because it sets the point to (Tx, Ty), which the next lines replace.
    Fire();
    pointX = x;
    pointY = y;
}

void CBeamParticleSystem::Stop(bool killBeams)
{
    age = kStopped;
    if (killBeams) {
        liveCount = 0;
        pool.Init(kMaxBeams);
    }
}

void CBeamParticleSystem::Update(float dt)
{
    if (!desc)
        return;
    const CBeamParticleDesc& d = *desc;

    for (uint16_t i = pool.First(); i != pool.End();) {
        // Fetched before Free gives the entry back, so the walk never follows the link of a freed
        // entry.
        uint16_t next = pool.Next(i);
        CBeam& b = pool[i];
        b.age += dt;
        // Also removes a beam whose life is 0, before the division by life below.
        if (b.age >= b.life) {
            --liveCount;
            pool.Free(i);
            i = next;
            continue;
        }
        float f = b.age / b.life;
        // Colours drift from the description's start colour by the beam's
        // own deltas, as the effects were tuned.
        b.r = d.ColorStartR + f * b.dr;
        b.g = d.ColorStartG + f * b.dg;
        b.b = d.ColorStartB + f * b.db;
        // With an interval of 0.25 and a life of 2, appearTime is 0.5 and fadeSpan 1.5: age 0.25
        // gives half of maxAlpha, age 1.25 gives maxAlpha plus half of da. An interval of 0 never
        // takes the first branch, so nothing is divided by 0.
        if (b.age < b.appearTime)
            b.a = (b.age / b.appearTime) * b.maxAlpha;
        else
            b.a = b.maxAlpha + ((b.age - b.appearTime) / b.fadeSpan) * b.da;
        b.width += b.widthRate * dt;
        b.widthEnd += b.widthEndRate * dt;
        b.length += b.lengthRate * dt;
        b.rotVel += b.rotAccel * dt;
        b.angle += b.rotVel * dt;
        i = next;
    }

    if (age != kStopped) {
        // Clips the last frame to the time left: Lifetime 1, age 0.75 and dt 0.5 emit for 0.25
        // seconds. An endless emitter uses all of dt.
        float span = age >= 0.0f ? std::min(d.Lifetime - age, dt) : dt;
        // At 40 beams a second and dt 0.0625, needed is 2.5: two beams now, 0.5 carried, and three
        // in the next such frame.
        float needed = float(d.nEmission) * span + emissionResidue;
        Emit(EmissionCount(needed, kMaxBeams, &emissionResidue));
    }

    // The endless and stopped marks are negative, so neither advances.
    if (age >= 0.0f) {
        age += dt;
        if (age >= d.Lifetime)
            age = kStopped;
    }
}

void CBeamParticleSystem::Emit(int count)
{
    const CBeamParticleDesc& d = *desc;
    for (int i = 0; i < count; ++i) {
        // Beams that find no room are dropped, since the residue holds just the fraction.
        if (liveCount >= kMaxBeams)
            break;
        CBeam* b = pool.Alloc();
        if (!b)
            break;

        b->age = 0.0f;
        b->life = R(d.ParticleLifeMin, d.ParticleLifeMax);
        b->appearTime = d.AppearingInterval * b->life;
        b->fadeSpan = b->life - b->appearTime;

        b->spawnRadius = R(d.SpawnRadiusMin, d.SpawnRadiusMax);
        b->width = R(d.BeamWidthMin, d.BeamWidthMax);
        b->widthEnd = R(d.BeamEndWidenMin, d.BeamEndWidenMax) * b->width;
        b->length = R(d.BeamLengthMin, d.BeamLengthMax);

        // A scale of 3 on length 100 and life 2 gives 100 pixels a second, so the beam ends at
        // 300.
        b->lengthRate = (R(d.BeamLScaleMin, d.BeamLScaleMax) - 1.0f) * b->length / b->life;
        // One draw serves both ends, which keeps the ratio of far to near width constant as the
        // beam grows.
        float w = R(d.BeamWScaleMin, d.BeamWScaleMax);
        b->widthRate = b->width * (w - 1.0f) / b->life;
        b->widthEndRate = b->widthEnd * (w - 1.0f) / b->life;

        // Centres the spread on Direction: Direction 1.5 and Spread 1 give angles from 1 to 2.
        b->angle = R(0.0f, d.Spread) + d.Direction - d.Spread * 0.5f;
        b->rotVel = R(d.StartRotVelMin, d.StartRotVelMax);
        b->rotAccel = R(d.RotAccelMin, d.RotAccelMax);

        b->r = R(d.ColorStartR, d.ColorStartR + (d.ColorEndR - d.ColorStartR) * d.ColorVar);
        b->g = R(d.ColorStartG, d.ColorStartG + (d.ColorEndG - d.ColorStartG) * d.ColorVar);
        b->b = R(d.ColorStartB, d.ColorStartB + (d.ColorEndB - d.ColorStartB) * d.ColorVar);
        b->a = R(d.ColorStartA, d.ColorStartA + (d.ColorEndA - d.ColorStartA) * d.AlphaVar);
        b->maxAlpha = b->a;
        b->dr = d.ColorEndR - b->r;
        b->dg = d.ColorEndG - b->g;
        b->db = d.ColorEndB - b->b;
        // Taken before the alpha is zeroed below, so the fade runs from this beam's own peak to
        // ColorEndA.
        b->da = d.ColorEndA - b->a;
        if (b->appearTime > 0.0f)
            b->a = 0.0f;

        ++liveCount;
    }
}

void CBeamParticleSystem::Render(double alpha)
{
    if (alpha == 0.0 || hidden || !desc || !desc->texture || !g_engine)
        return;
    const CBeamParticleDesc& d = *desc;
    const CTexture& tex = *d.texture;
    engineQuad q;
    q.tex = tex.texture;
    q.blend = d.BlendMode & 3;
    // Corners run near, far, far, near, so the texture's horizontal axis lies along the beam.
    const float u[4] = { tex.tx0, tex.tx1, tex.tx1, tex.tx0 };
    const float v[4] = { tex.ty0, tex.ty0, tex.ty1, tex.ty1 };
    for (uint16_t i = pool.First(); i != pool.End(); i = pool.Next(i)) {
        const CBeam& b = pool[i];
        float c = std::cos(b.angle), s = std::sin(b.angle);
        // Uses the current emission point, so live beams move with it. Sine is subtracted because
        // y grows downward.
        float nx = pointX + b.spawnRadius * c, ny = pointY - b.spawnRadius * s;
        float far = b.spawnRadius + b.length;
        float fx = pointX + far * c, fy = pointY - far * s;
        // The side vector (-s, -c): half widths at the near and far ends.
        float mx = -s, my = -c;
        float h0 = b.width * 0.5f, h1 = b.widthEnd * 0.5f;
        const float xs[4] = { nx + h0 * mx, fx + h1 * mx, fx - h1 * mx, nx - h0 * mx };
        const float ys[4] = { ny + h0 * my, fy + h1 * my, fy - h1 * my, ny - h0 * my };
        uint32_t colour = (ChannelByte(double(b.a) * alpha * 255.0) << 24) | (ChannelByte(b.r * 255.0f) << 16)
            | (ChannelByte(b.g * 255.0f) << 8) | ChannelByte(b.b * 255.0f);
        for (int k = 0; k < 4; ++k)
            q.v[k] = { xs[k], ys[k], 0.0f, colour, u[k], v[k] };
        g_engine->Gfx_RenderQuad(&q);
    }
}
