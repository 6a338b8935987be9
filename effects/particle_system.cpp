/*
 * The particle emitter.
 *
 * Every particle lives in one pool of 1500 records allocated with the
 * system. Each frame ages and moves the live particles (speed, gravity,
 * radial and tangential acceleration about the emitter, drifting size, spin
 * and colour, alpha fade phases), then emits new ones at the description's
 * rate, carrying the fraction of a particle from frame to frame. A new
 * particle takes its values from the engine's generator in one fixed order,
 * so that seeded runs stay in step.
 */
#include "effects/particle_system.h"

#include <algorithm>
#include <cmath>

#include "effects/colour_local.h"
#include "effects/emission_local.h"
#include "engine/engine.h"
#include "engine/vector.h"
#include "services/resources/texture.h"

namespace {

// Screen y grows downward, so an angle of -kHalfPi gives (cos, sin) = (0, -1), straight up. Taking
// kHalfPi from a launch angle makes a Direction of 0 mean up.
const float kHalfPi = 1.5707964f;
const float kPi = 3.1415927f;

float R(float a, float b)
{
    return g_engine->Random_Float(a, b);
}

} // namespace

CParticleSystem::CParticleSystem()
{
    pool.Init(kMaxParticles);
}

CParticleSystem::~CParticleSystem()
{
    // The description is not owned, so only the particles are dropped here.
    Stop(true);
}

// Any pointer, null included, is accepted; Fire, Update and Render return early while desc is
// null. fade and the clip rectangle keep their values across the call.
bool CParticleSystem::SetDesc(CParticleDesc* d)
{
    valid = false;
    desc = d;
    previousLocation = location = offset = { 0, 0 };
    sizeScale = positionScale = 1.0f;
    emissionResidue = 0;
    liveCount = 0;
    pool.Init(kMaxParticles);
    age = kStopped;
    valid = desc != nullptr;
    return true;
}

void CParticleSystem::Fire()
{
    if (!desc)
        return;
    // Firing a running system restarts its clock at 0, so it gets a full Lifetime again.
    age = desc->Lifetime == -1.0f ? kEndless : 0.0f;
}

void CParticleSystem::FireAt(float x, float y)
{
    // Both locations are set, so the first particles start at (x, y) and not along a line from the
    // old place.
    previousLocation = location = { x, y };
    Fire();
}

void CParticleSystem::Stop(bool killParticles)
{
    age = kStopped;
    if (killParticles) {
        liveCount = 0;
        pool.Init(kMaxParticles);
    }
}

void CParticleSystem::MoveTo(float x, float y, bool moveParticles)
{
    if (moveParticles) {
        float dx = x - location.x;
        float dy = y - location.y;
        for (uint16_t i = pool.First(); i != pool.End(); i = pool.Next(i)) {
            pool[i].x += dx;
            pool[i].y += dy;
        }
        // The start of the pending segment shifts too, which keeps its length and direction for
        // the next Emit.
        previousLocation.x += dx;
        previousLocation.y += dy;
    } else if (age == kStopped) {
        previousLocation = { x, y };
    } else {
        // The segment starts at the location being left. A second call before the next Update
        // replaces it, so only the last leg receives particles.
        previousLocation = location;
    }
    location = { x, y };
}

bool CParticleSystem::GetDescPosition(float* x, float* y) const
{
    // The negated tests also refuse NaN, which a plain "<= -1000" would let through. Either output
    // pointer may be null.
    if (!desc || !(desc->PositionX > -1000.0f) || !(desc->PositionY > -1000.0f))
        return false;
    if (x)
        *x = desc->PositionX;
    if (y)
        *y = desc->PositionY;
    return true;
}

void CParticleSystem::Update(float dt)
{
    if (!desc)
        return;
    const CParticleDesc& d = *desc;
    // A divider of 0 would stop time dead or turn it to infinity; it counts as 1.
    float t = d.dtDivider > 0.0f ? dt / d.dtDivider : dt;
    bool fading = d.FadeIn > 0.0f || d.FadeOut > 0.0f;

    for (uint16_t i = pool.First(); i != pool.End();) {
        // The successor is read before the entry can be freed, since Free gives the entry up and
        // its link can't be relied on afterwards.
        uint16_t next = pool.Next(i);
        CParticle& p = pool[i];
        p.age += t;
        if (p.age >= p.terminalAge) {
            // liveCount and the pool must change together: Emit limits itself by the count and
            // IsFinished trusts it.
            --liveCount;
            pool.Free(i);
            i = next;
            continue;
        }

        // n points from the emitter to the particle, so a positive radialAccel pushes outward. The
        // tangential part uses (-n.y, n.x): a particle to the right, n = (1, 0), is pushed down,
        // clockwise on screen.
        engineVector n(p.x - location.x, p.y - location.y);
        n.Normalize();
        float ax = p.radialAccel * n.x - p.tangentialAccel * n.y;
        float ay = p.radialAccel * n.y + p.tangentialAccel * n.x;
        p.vx += ax * t;
        p.vy += ay * t;
        p.vy += p.gravity * t;

        // Position uses the velocity just updated above, so swapping the two steps would change
        // every path.
        p.x += p.vx * t;
        p.y += p.vy * t;
        p.spin += p.spinDelta * t;
        p.size += p.sizeDelta * t;
        p.r += p.dr * t;
        p.g += p.dg * t;
        p.b += p.db * t;
        p.a += p.da * t;

        // With fade phases the alpha is worked out anew from age and the current fade, replacing
        // the da step above. Without them, fade counts only at birth.
        if (fading) {
            if (d.FadeIn > 0.0f && p.age < d.FadeIn) {
                p.a = float(d.ColorStartA * fade * (p.age / d.FadeIn));
            } else if (d.FadeOut > 0.0f && p.age > p.terminalAge - d.FadeOut) {
                // The ramp only caps the alpha and never lifts it. With a life of 4, FadeOut 1,
                // ColorEndA 1 and fade 1, the cap at age 3.5 is 0.5.
                p.a = std::min(p.a, float(d.ColorEndA * fade * (p.terminalAge - p.age) / d.FadeOut));
            } else {
                // The span between the phases is empty only at its single
                // instant, where the start alpha holds.
                float span = p.terminalAge - d.FadeIn - d.FadeOut;
                // s runs from 0 to 1 between the phases. With a life of 4 and both fades 1, age 2
                // gives 1 / 2 = 0.5, halfway from start to end alpha.
                float s = span > 0.0f ? (p.age - d.FadeIn) / span : 0.0f;
                p.a = float(((1.0f - s) * d.ColorStartA + s * d.ColorEndA) * fade);
            }
        }
        i = next;
    }

    if (age != kStopped) {
        // The last frame emits only for the time left: Lifetime 1, age 0.9 and t 0.25 give a span
        // of 0.1. An endless system has a negative age and uses all of t.
        float span = age >= 0.0f ? std::min(d.Lifetime - age, t) : t;
        float needed = float(d.nEmission) * span + emissionResidue;
        Emit(EmissionCount(needed, kMaxParticles, &emissionResidue));
    }
    // This follows Emit, which spreads particles between the two locations; an emitter that then
    // stands still emits from one point.
    previousLocation = location;

    // Both kStopped and kEndless are negative, so neither is advanced or expires here.
    if (age >= 0.0f) {
        age += t;
        if (age >= d.Lifetime)
            age = kStopped;
    }
}

void CParticleSystem::Emit(int count)
{
    const CParticleDesc& d = *desc;
    bool fading = d.FadeIn > 0.0f || d.FadeOut > 0.0f;
    for (int i = 0; i < count; ++i) {
        // At the limit the rest of this frame's particles are dropped; they are not put back into
        // emissionResidue.
        if (liveCount >= kMaxParticles)
            break;
        CParticle* p = pool.Alloc();
        if (!p)
            break;

        p->age = 0.0f;
        p->terminalAge = R(d.ParticleLifeMin, d.ParticleLifeMax);

        // One u serves both coordinates, which keeps the point on the segment; separate draws
        // would fill a rectangle.
        float u = R(0.0f, 1.0f);
        p->x = previousLocation.x + (location.x - previousLocation.x) * u;
        p->y = previousLocation.y + (location.y - previousLocation.y) * u;
        p->x += R(-d.OriginXAmplitude, d.OriginXAmplitude);
        p->y += R(-d.OriginYAmplitude, d.OriginYAmplitude);

        // Spread is centred on Direction: a Spread of 1 gives offsets from -0.5 to 0.5.
        float launch = d.Direction - kHalfPi + R(0.0f, d.Spread) - d.Spread * 0.5f;
        // The added kHalfPi cancels the one taken off above, so Direction 0 now launches back
        // along the path. An emitter moving right throws particles left; one standing still has
        // atan2(0, 0) = 0 and throws them right.
        if (d.bRelative)
            launch += std::atan2(previousLocation.y - location.y, previousLocation.x - location.x) + kHalfPi;

        p->vx = std::cos(launch);
        p->vy = std::sin(launch);
        // The distance is applied while the velocity is still a unit vector, so it must come
        // before the scaling by speed.
        float dist = R(d.InitialDistMin, d.InitialDistMax);
        p->x += p->vx * dist;
        p->y += p->vy * dist;

        float speed = R(d.SpeedMin, d.SpeedMax);
        p->vx *= speed;
        p->vy *= speed;

        p->gravity = R(d.GravityMin, d.GravityMax);
        p->radialAccel = R(d.RadialAccelMin, d.RadialAccelMax);
        p->tangentialAccel = R(d.TangentialAccelMin, d.TangentialAccelMax);

        // The Var factor sets how far the draw may reach from start towards end: SizeStart 1,
        // SizeEnd 3 and SizeVar 0.5 give 1 to 2. Spin, colour and alpha work alike.
        p->size = R(d.SizeStart, d.SizeStart + (d.SizeEnd - d.SizeStart) * d.SizeVar);
        p->spin = R(d.SpinStart, d.SpinStart + (d.SpinEnd - d.SpinStart) * d.SpinVar);
        p->angle = d.bRandomAngle ? R(-kPi, kPi) : 0.0f;

        // Each delta is the remaining way divided by the lifetime, so the value reaches its end as
        // the particle dies, wherever it started.
        p->spinDelta = (d.SpinEnd - p->spin) / p->terminalAge;
        p->sizeDelta = (d.SizeEnd - p->size) / p->terminalAge;

        p->r = R(d.ColorStartR, d.ColorStartR + (d.ColorEndR - d.ColorStartR) * d.ColorVar);
        p->g = R(d.ColorStartG, d.ColorStartG + (d.ColorEndG - d.ColorStartG) * d.ColorVar);
        p->b = R(d.ColorStartB, d.ColorStartB + (d.ColorEndB - d.ColorStartB) * d.ColorVar);
        p->a = float(R(d.ColorStartA, d.ColorStartA + (d.ColorEndA - d.ColorStartA) * d.AlphaVar) * fade);
        // The alpha is drawn even though fading discards it, so fade settings don't shift the
        // random sequence.
        if (fading)
            p->a = 0.0f;

        p->dr = (d.ColorEndR - p->r) / p->terminalAge;
        p->dg = (d.ColorEndG - p->g) / p->terminalAge;
        p->db = (d.ColorEndB - p->b) / p->terminalAge;
        p->da = float((d.ColorEndA * fade - p->a) / p->terminalAge);

        ++liveCount;
    }
}

void CParticleSystem::Render(double alpha)
{
    if (alpha == 0.0 || !desc)
        return;
    const CParticleDesc& d = *desc;
    if (!d.texture || !g_engine)
        return;
    bool white = d.ColorStartR < 0.0f;
    for (uint16_t i = pool.First(); i != pool.End(); i = pool.Next(i)) {
        const CParticle& p = pool[i];
        uint32_t rgb = white ? 0xFFFFFFu
                             : (ChannelByte(p.r * 255.0f) << 16) | (ChannelByte(p.g * 255.0f) << 8) | ChannelByte(p.b * 255.0f);
        uint32_t a = alpha == 1.0 ? ChannelByte(p.a * 255.0f) : ChannelByte(double(p.a) * alpha * 255.0);
        uint32_t colour = (a << 24) | rgb;
        float px = p.x * positionScale + offset.x;
        float py = p.y * positionScale + offset.y;
        float scale = p.size * sizeScale;
        // The cut moves the edges of an upright rectangle, so the clipped path takes no rotation.
        if (clip)
            DrawClipped(px, py, scale, colour);
        else
            DrawParticle(px, py, p.spin + p.angle, scale, colour);
    }
}

void CParticleSystem::DrawParticle(float px, float py, float rotation, float k, uint32_t colour) const
{
    const CParticleDesc& d = *desc;
    const CTexture& tex = *d.texture;
    // Corners are measured from the hot spot, which lands on (px, py) and is the pivot. Width 32,
    // hot spot 16 and k 0.5 give -8 to 8.
    float x1 = -float(d.ParticleHotX) * k;
    float y1 = -float(d.ParticleHotY) * k;
    float x2 = float(d.ParticleWidth - d.ParticleHotX) * k;
    float y2 = float(d.ParticleHeight - d.ParticleHotY) * k;
    const float cx[4] = { x1, x2, x2, x1 };
    const float cy[4] = { y1, y1, y2, y2 };
    const float u[4] = { tex.tx0, tex.tx1, tex.tx1, tex.tx0 };
    const float v[4] = { tex.ty0, tex.ty0, tex.ty1, tex.ty1 };

    engineQuad q;
    q.tex = tex.texture;
    q.blend = d.BlendMode & 3;
    float c = 1.0f, s = 0.0f;
    if (rotation != 0.0f) {
        c = std::cos(rotation);
        s = std::sin(rotation);
    }
    for (int i = 0; i < 4; ++i) {
        engineVertex& vert = q.v[i];
        if (rotation != 0.0f) {
            vert.x = px + (cx[i] * c - cy[i] * s);
            vert.y = py + (cx[i] * s + cy[i] * c);
        } else {
            vert.x = px + cx[i];
            vert.y = py + cy[i];
        }
        vert.z = 0.0f;
        vert.col = colour;
        vert.tx = u[i];
        vert.ty = v[i];
    }
    g_engine->Gfx_RenderQuad(&q);
}

void CParticleSystem::DrawClipped(float px, float py, float k, uint32_t colour) const
{
    const CParticleDesc& d = *desc;
    const CTexture& tex = *d.texture;
    double x1 = px - double(d.ParticleHotX) * k;
    double y1 = py - double(d.ParticleHotY) * k;
    double x2 = px + double(d.ParticleWidth - d.ParticleHotX) * k;
    double y2 = py + double(d.ParticleHeight - d.ParticleHotY) * k;
    double u0 = tex.tx0, u1 = tex.tx1, v0 = tex.ty0, v1 = tex.ty1;

    // Quads that only touch the rectangle are dropped too. What remains has a positive extent
    // wherever an edge is cut, so the divisions below never meet zero.
    if (x2 <= clipLeft || x1 >= clipRight || y2 <= clipTop || y1 >= clipBottom)
        return;
    if (x1 < clipLeft) {
        u0 += (clipLeft - x1) / (x2 - x1) * (u1 - u0);
        x1 = clipLeft;
    }
    if (x2 > clipRight) {
        // x1 and u0 may already be cut, but they still match each other, so the ratio holds. For x
        // 0 to 10, u 0 to 1 and a clip of 2 to 8, u0 becomes 0.2 and u1 drops by 2 / 8 * 0.8 to
        // 0.8.
        u1 -= (x2 - clipRight) / (x2 - x1) * (u1 - u0);
        x2 = clipRight;
    }
    if (y1 < clipTop) {
        v0 += (clipTop - y1) / (y2 - y1) * (v1 - v0);
        y1 = clipTop;
    }
    if (y2 > clipBottom) {
        v1 -= (y2 - clipBottom) / (y2 - y1) * (v1 - v0);
        y2 = clipBottom;
    }

    engineQuad q;
    q.tex = tex.texture;
    q.blend = d.BlendMode & 3;
    const double xs[4] = { x1, x2, x2, x1 };
    const double ys[4] = { y1, y1, y2, y2 };
    const double us[4] = { u0, u1, u1, u0 };
    const double vs[4] = { v0, v0, v1, v1 };
    for (int i = 0; i < 4; ++i)
        q.v[i] = { float(xs[i]), float(ys[i]), 0.0f, colour, float(us[i]), float(vs[i]) };
    g_engine->Gfx_RenderQuad(&q);
}
