/*
 * Curve movers: four path shapes and four speed profiles over a Bezier path
 * sampled by arc length.
 */
#include "effects/curve_mover.h"

#include <algorithm>
#include <cmath>

#include "effects/arc_local.h"
#include "engine/engine.h"

// Carries a point along a curve in two stages. A Start method picks two inner control points, has
// Lay build the path and measure it, then draws speed and acceleration; after that, an Update
// method advances the distance each frame and Place turns it into a position. Lay appends its
// points and leaves finished and braking alone, which is why one mover serves a single flight.
void CCurveMover::Lay(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x1, double y1)
{
    x = x0;
    y = y0;
    path.points.push_back({ float(x0), float(y0) });
    path.points.push_back({ float(c1x), float(c1y) });
    path.points.push_back({ float(c2x), float(c2y) });
    path.points.push_back({ float(x1), float(y1) });
    path.Build();
    length = path.Length();
    distance = 0.0;
}

void CCurveMover::StartArc(double x0, double y0, double x1, double y1)
{
    // From (100, 100) to (500, 200) the midpoint is (300, 150) and the push 400 * 0.25, so both
    // inner points are (300, 250).
    arc::InnerPoints c = arc::Sideways(x0, y0, x1, y1, 0.25);
    Lay(x0, y0, c.c1x, c.c1y, c.c2x, c.c2y, x1, y1);
    speed = g_engine->Random_Float(320.0f, 350.0f);
    acceleration = g_engine->Random_Float(400.0f, 500.0f);
}

void CCurveMover::StartWideArc(double x0, double y0, double x1, double y1)
{
    arc::InnerPoints c = arc::Sideways(x0, y0, x1, y1, 0.5);
    Lay(x0, y0, c.c1x, c.c1y, c.c2x, c.c2y, x1, y1);
    speed = g_engine->Random_Float(320.0f, 350.0f);
    acceleration = g_engine->Random_Float(400.0f, 500.0f);
}

void CCurveMover::StartRandomArc(double x0, double y0, double x1, double y1)
{
    int side = g_engine->Random_Int(0, 1);
    arc::InnerPoints c = arc::RandomAngles(x0, y0, x1, y1, side);
    Lay(x0, y0, c.c1x, c.c1y, c.c2x, c.c2y, x1, y1);
    speed = g_engine->Random_Float(50.0f, 80.0f);
    acceleration = g_engine->Random_Float(600.0f, 800.0f);
}

void CCurveMover::StartScreenArc(double x0, double y0, double x1, double y1)
{
    double a1 = g_engine->Random_Float(0.0f, 3.1415927f);
    double q = g_engine->Random_Float(0.0f, 1.5707964f);
    double a2;
    // Turns the second inner point from the end towards the middle of the screen: an end at the
    // upper left gets a point to its right and below.
    if (x1 < 820.0)
        a2 = y1 < 384.0 ? -q : q;
    else
        a2 = y1 < 384.0 ? arc::kPi + q : arc::kPi - q;
    double r = (std::fabs(y1 - y0) + std::fabs(x1 - x0)) / 5.0;
    Lay(x0, y0, x0 + std::cos(a1) * r, y0 - std::sin(a1) * r, x1 + std::cos(a2) * r, y1 - std::sin(a2) * r, x1, y1);
    speed = g_engine->Random_Float(60.0f, 80.0f);
    acceleration = g_engine->Random_Float(500.0f, 700.0f);
}

void CCurveMover::Place()
{
    vector2f p = path.Evaluate(float(distance));
    x = p.x;
    y = p.y;
    // The updates cap distance at length, so the final frame meets this test exactly.
    if (distance >= length)
        finished = true;
}

void CCurveMover::UpdateEaseIn(double dt)
{
    if (finished)
        return;
    // Moves at the old speed first; the change below counts from the next frame.
    distance = std::min(distance + speed * dt, length);
    if (distance < length * 0.5)
        speed += acceleration * dt;
    Place();
}

void CCurveMover::UpdateEaseInOut(double dt)
{
    if (finished)
        return;
    distance = std::min(distance + speed * dt, length);
    if (distance < length * 0.5) {
        speed += acceleration * dt;
    } else {
        speed -= acceleration * dt;
        // The floor keeps the mover advancing, so it still reaches the end.
        if (speed < 10.0)
            speed = 10.0;
    }
    Place();
}

void CCurveMover::UpdateAccelerate(double dt)
{
    if (finished)
        return;
    distance = std::min(distance + speed * dt, length);
    speed += acceleration * dt;
    Place();
}

void CCurveMover::UpdateBrake(double dt)
{
    if (finished)
        return;
    double time = dt;
    if (distance > length * 0.8) {
        // The factor is 1 at 80% of the path, 0.6 at 90% and 0.2 at the end, so it never stops the
        // mover short.
        double f = std::clamp(1.0 - (distance / length - 0.8) * 4.0, 0.0, 1.0);
        time = f * dt;
    }
    distance = std::min(distance + speed * time, length);
    if (distance < length * 0.5) {
        speed += acceleration * time;
    } else {
        // Latched once, so the braking rate stays fixed: entering at speed 900 loses 900 per
        // second.
        if (!braking) {
            braking = true;
            acceleration = speed;
        }
        speed -= acceleration * time;
        if (speed < 500.0)
            speed = 500.0;
    }
    Place();
}

double CCurveMover::GetHeading()
{
    vector2f p1, p2;
    // Close to the end the sample is taken backwards, as a forward one would run past the path.
    if (distance + 0.1 >= length) {
        p1 = path.Evaluate(float(distance - 0.1));
        p2 = path.Evaluate(float(distance));
    } else {
        p1 = path.Evaluate(float(distance));
        p2 = path.Evaluate(float(distance + 0.1));
    }
    return std::atan2(-(double(p2.y) - p1.y), double(p2.x) - p1.x);
}
