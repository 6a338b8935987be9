#ifndef EFFECTS_ARC_LOCAL_H
#define EFFECTS_ARC_LOCAL_H
/*
 * The inner control points of the arcs that curve movers and flying sparks
 * share. Angles become points as (P.x + cos(a) r, P.y - sin(a) r), so that
 * positive angles point up the screen. Internal to effects/.
 */
#include <cmath>

#include "platform/crt.h"

namespace arc {

// Single-precision constants widened to double, as the arcs were tuned with.
constexpr double kPi = double(3.1415927f);
constexpr double kPiThird = double(1.0471976f);
constexpr double kFiveSixthsPi = double(2.6179938f);
constexpr double kPiSixth = double(0.5235988f);

struct InnerPoints {
    double c1x, c1y, c2x, c2y;
};

// Both inner points at the midpoint of the two ends, pushed sideways by
// share of the larger extent: along y when the path is horizontal (down when
// it ends lower), else along x (right when it ends further right).
inline InnerPoints Sideways(double x0, double y0, double x1, double y1, double share)
{
    double dx = x1 - x0, dy = y1 - y0;
    double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
    if (std::fabs(dx) > std::fabs(dy))
        my += y1 > y0 ? std::fabs(dx) * share : -std::fabs(dx) * share;
    else
        mx += x1 > x0 ? std::fabs(dy) * share : -std::fabs(dy) * share;
    return { mx, my, mx, my };
}

// A draw of 0..1 in 1024 steps from the C runtime's generator.
inline double CrtUnit()
{
    return double(crt_rand() & 1023) / 1023.0;
}

// Random angles and radii for the given side (0 or 1); four draws from the
// C runtime's generator: the two angles, then the two radii.
inline InnerPoints RandomAngles(double x0, double y0, double x1, double y1, int side)
{
    double dx = x1 - x0, dy = y1 - y0;
    bool horizontal = std::fabs(dx) > std::fabs(dy);
    double a1 = CrtUnit() * kPi / 3.0;
    double a2 = CrtUnit() * kPi / 3.0;
    if (horizontal) {
        if (side == 1) {
            a1 += kPiThird;
            a2 -= kPiThird;
        } else {
            a1 -= kPiThird;
            a2 += kPiThird;
        }
    } else {
        if (side == 1) {
            a1 += kFiveSixthsPi;
            a2 -= kPiSixth;
        } else {
            a1 -= kPiSixth;
            a2 += kFiveSixthsPi;
        }
    }
    double extent = horizontal ? std::fabs(dx) : std::fabs(dy);
    double r1 = (CrtUnit() * 0.7 + 0.3) * extent;
    double r2 = (CrtUnit() * 0.7 + 0.3) * extent;
    return { x0 + std::cos(a1) * r1, y0 - std::sin(a1) * r1, x1 + std::cos(a2) * r2, y1 - std::sin(a2) * r2 };
}

} // namespace arc

#endif
