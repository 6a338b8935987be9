/*
 * Flying sparks and their ribbon trails.
 *
 * The ribbon is a list of points less than 10 pixels apart along the arc
 * (closer where it turns sharply), each with a normal and two edges; every
 * frame the newest point, which marked the spark's last position, is taken
 * away and points are laid from the one before it up to the spark, halving
 * the path parameter where a gap is too wide or turns too sharply. Points
 * fade over their life and are drawn as untextured alpha-blended quads
 * between neighbours.
 */
#include "effects/flying_spark.h"

#include <algorithm>
#include <cmath>

#include "effects/arc_local.h"
#include "engine/engine.h"

namespace {

// Closer than this (squared, in pixels) a new point is laid at once.
const double kMaxGap2 = 100.0;
// The ribbon's ends fade over this much of the path parameter.
const double kEndFade = 0.05;
// The spark fades in over its first pixels, its emitter out over its last.
const double kFadePixels = 50.0;

uint32_t AlphaByte(double a)
{
    double v = std::round(a * 255.0);
    if (!(v > 0.0))
        return 0;
    if (v >= 255.0)
        return 255;
    return uint32_t(v);
}

} // namespace

CFlyingSpark::CFlyingSpark()
{
    trail.Init(kMaxTrailPoints);
}

CFlyingSpark::~CFlyingSpark()
{
    if (emitter)
        emitter->Stop(true);
}

void CFlyingSpark::CurvePoint(double s, double* px, double* py) const
{
    double u = 1.0 - s;
    double b0 = u * u * u, b1 = 3.0 * u * u * s, b2 = 3.0 * u * s * s, b3 = s * s * s;
    *px = b0 * X0 + b1 * X1 + b2 * X2 + b3 * X3;
    *py = b0 * Y0 + b1 * Y1 + b2 * Y2 + b3 * Y3;
}

void CFlyingSpark::Start(double x0, double y0, double x1, double y1, double c1x, double c1y, double c2x, double c2y,
    uint32_t colour, double startSpeed, double accel, double life, double half, double widenFactor)
{
    X0 = x0;
    Y0 = y0;
    X1 = c1x;
    Y1 = c1y;
    X2 = c2x;
    Y2 = c2y;
    X3 = x1;
    Y3 = y1;

    length = 0.0;
    double px = x0, py = y0;
    for (int i = 1; i <= 20; ++i) {
        double qx, qy;
        CurvePoint(i / 20.0, &qx, &qy);
        length += std::hypot(qx - px, qy - py);
        px = qx;
        py = qy;
    }

    // The position is the start until the first update moves it, so that a
    // spark arriving at once reports a defined point.
    x = x0;
    y = y0;
    if (emitter)
        emitter->FireAt(float(x0), float(y0));
    pointLife = life;
    trailAlpha = 0.85;
    halfWidth = half;
    widen = widenFactor;
    trailColour = colour;
    AddTrailPoint(x0, y0, 0.0);
    elapsedSinceArrival = 0.0;
    speed = startSpeed;
    acceleration = accel;
}

void CFlyingSpark::StartArc(double x0, double y0, double x1, double y1, uint32_t colour)
{
    arc::InnerPoints c = arc::Sideways(x0, y0, x1, y1, 0.25);
    Start(x0, y0, x1, y1, c.c1x, c.c1y, c.c2x, c.c2y, colour, 400.0, 200.0, 1.3, 5.0, 3.0);
}

void CFlyingSpark::StartSlowArc(double x0, double y0, double x1, double y1, uint32_t colour)
{
    arc::InnerPoints c = arc::Sideways(x0, y0, x1, y1, 0.25);
    Start(x0, y0, x1, y1, c.c1x, c.c1y, c.c2x, c.c2y, colour, 150.0, 150.0, 1.3, 3.0, 0.3);
}

void CFlyingSpark::StartRandomArc(double x0, double y0, double x1, double y1, uint32_t colour)
{
    int side = crt_rand() & 1;
    arc::InnerPoints c = arc::RandomAngles(x0, y0, x1, y1, side);
    Start(x0, y0, x1, y1, c.c1x, c.c1y, c.c2x, c.c2y, colour, 150.0, 150.0, 0.8, 3.0, 0.3);
}

void CFlyingSpark::Update(double dt)
{
    if (arrived) {
        elapsedSinceArrival += dt;
        if (emitter)
            emitter->Stop(false);
    } else {
        distance += speed * dt;
        speed = std::min(speed + acceleration * dt, kMaxSpeed);
        // A path of length 0 counts as travelled at once instead of dividing by 0.
        double ratio = length > 0.0 ? distance / length : 1.0;
        t = std::min(ratio, 1.0);
        if (ratio >= 1.0) {
            arrived = true;
            AddTrailPoint(X3, Y3, 1.0);
        } else {
            if (emitter && length - distance < kFadePixels)
                emitter->fade = (length - distance) / kFadePixels;
            double px, py;
            CurvePoint(t, &px, &py);
            if (emitter)
                emitter->MoveTo(float(px), float(py), false);
            AddTrailPoint(px, py, t);
            x = px;
            y = py;
        }
    }
    AgeTrail(dt);
    if (emitter)
        emitter->Update(float(dt));
}

bool CFlyingSpark::IsFinished() const
{
    return !emitter || emitter->IsFinished();
}

void CFlyingSpark::SetEdges(CTrailPoint& p, double half) const
{
    p.leftX = p.x + p.nx * half;
    p.leftY = p.y + p.ny * half;
    p.rightX = p.x - p.nx * half;
    p.rightY = p.y - p.ny * half;
}

void CFlyingSpark::AppendTrailPoint(double px, double py, double pt, double nx, double ny)
{
    CTrailPoint* p = trail.Alloc();
    if (!p)
        return;
    p->x = px;
    p->y = py;
    p->alpha = trailAlpha;
    p->t = pt;
    p->nx = nx;
    p->ny = ny;
    p->age = 0.0;
    SetEdges(*p, halfWidth);
    lastX = px;
    lastY = py;
    lastT = pt;
}

void CFlyingSpark::AddTrailPoint(double px, double py, double pt)
{
    if (trail.count >= uint32_t(kMaxTrailPoints))
        return;
    if (trail.count == 0) {
        // Its normal and edges follow once a second point exists.
        AppendTrailPoint(px, py, pt, 0.0, 0.0);
        return;
    }
    if (trail.count >= 2)
        trail.Free(trail.Last());
    const CTrailPoint& newest = trail[trail.Last()];
    lastX = newest.x;
    lastY = newest.y;
    lastT = newest.t;
    LayTrailPoints(px, py, pt);

    if (trail.count >= 2) {
        uint16_t first = trail.First();
        CTrailPoint& a = trail[first];
        const CTrailPoint& b = trail[trail.Next(first)];
        a.nx = b.nx;
        a.ny = b.ny;
        SetEdges(a, halfWidth);
    }
}

void CFlyingSpark::LayTrailPoints(double px, double py, double pt)
{
    for (;;) {
        if (trail.count >= uint32_t(kMaxTrailPoints))
            return;
        double d2 = (lastX - px) * (lastX - px) + (lastY - py) * (lastY - py);
        const CTrailPoint& last = trail[trail.Last()];
        double vx = px - last.x, vy = py - last.y;
        double len = std::sqrt(vx * vx + vy * vy);
        double nx, ny;
        if (len > 0.0) {
            nx = -vy / len;
            ny = vx / len;
        } else {
            // A point on top of the previous one has no direction of its own.
            nx = last.nx;
            ny = last.ny;
        }
        bool sharpTurn = trail.count > 1 && last.nx * nx + last.ny * ny < 0.5 && d2 >= 1.0;
        if (d2 < kMaxGap2 && !sharpTurn) {
            AppendTrailPoint(px, py, pt, nx, ny);
            return;
        }
        if (std::fabs(lastT - pt) < 0.001)
            return;
        double m = (lastT + pt) * 0.5;
        double mx, my;
        CurvePoint(m, &mx, &my);
        uint32_t before = trail.count;
        LayTrailPoints(mx, my, m);
        // Retrying after a subdivision that laid nothing would split the
        // same span for ever.
        if (trail.count == before)
            return;
    }
}

void CFlyingSpark::AgeTrail(double dt)
{
    trailFaded = true;
    int i = 0;
    uint16_t previous = trail.End();
    for (uint16_t idx = trail.First(); idx != trail.End(); ++i) {
        uint16_t next = trail.Next(idx);
        CTrailPoint& p = trail[idx];
        p.age += dt;
        if (p.age >= pointLife) {
            p.alpha = 0.0;
            // Expired points leave from the old end, one expired point staying.
            if (i > 0 && uint32_t(i + 1) < trail.count)
                trail.Free(previous);
        } else {
            trailFaded = false;
            double f = p.age / pointLife;
            p.alpha = (1.0 - f) * trailAlpha;
            if (widen > 1.0)
                SetEdges(p, (f * (widen - 1.0) + 1.0) * halfWidth);
        }
        previous = idx;
        idx = next;
    }
}

void CFlyingSpark::Render(double alpha)
{
    double a = distance < kFadePixels ? alpha * distance / kFadePixels : alpha;
    RenderRibbon(a);
    if (emitter)
        emitter->Render(a);
}

void CFlyingSpark::RenderRibbon(double a) const
{
    if (!g_engine || trail.count < 2)
        return;
    double fade = emitter ? emitter->fade : 1.0;
    uint32_t rgb = trailColour & 0xFFFFFFu;
    auto colour = [&](const CTrailPoint& p) {
        double pa = p.alpha;
        if (p.t < kEndFade)
            pa *= p.t / kEndFade;
        if (t - p.t < kEndFade)
            pa *= (t - p.t) / kEndFade * (fade + 2.0) / 3.0;
        return (AlphaByte(pa * a) << 24) | rgb;
    };

    engineQuad q = {};
    q.tex = 0;
    q.blend = BLEND_ALPHABLEND;
    uint16_t ia = trail.First();
    for (uint16_t ib = trail.Next(ia); ib != trail.End(); ia = ib, ib = trail.Next(ib)) {
        const CTrailPoint& A = trail[ia];
        const CTrailPoint& B = trail[ib];
        uint32_t ca = colour(A), cb = colour(B);
        q.v[0] = { float(A.leftX), float(A.leftY), 0.0f, ca, 0.0f, 0.0f };
        q.v[1] = { float(B.leftX), float(B.leftY), 0.0f, cb, 0.0f, 0.0f };
        q.v[2] = { float(B.rightX), float(B.rightY), 0.0f, cb, 0.0f, 0.0f };
        q.v[3] = { float(A.rightX), float(A.rightY), 0.0f, ca, 0.0f, 0.0f };
        g_engine->Gfx_RenderQuad(&q);
    }
}
