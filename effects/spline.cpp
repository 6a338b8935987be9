/*
 * Cubic curves and their arc-length keys.
 *
 * Build lays a polyline over the curve: each segment starts as one straight
 * piece from its start to its end key, and a piece is halved at its middle
 * parameter until its first half-chord is at most 50 pixels and the two
 * half-chords exceed the chord by at most 0.001 pixels. The distance of
 * every key is the running sum of the piece lengths, kept up to date while
 * pieces are split (the excess of a split is added to every key behind it),
 * so that Evaluate needs only a binary search and one interpolation.
 */
#include "effects/spline.h"

#include <cmath>

const Matrix4x4 BASIS_BSPLINE = { {
    { -1.0f / 6.0f, 0.5f, -0.5f, 1.0f / 6.0f },
    { 0.5f, -1.0f, 0.5f, 0.0f },
    { -0.5f, 0.0f, 0.5f, 0.0f },
    { 1.0f / 6.0f, 2.0f / 3.0f, 1.0f / 6.0f, 0.0f },
} };

const Matrix4x4 BASIS_BEZIER = { {
    { -1.0f, 3.0f, -3.0f, 1.0f },
    { 3.0f, -6.0f, 3.0f, 0.0f },
    { -3.0f, 3.0f, 0.0f, 0.0f },
    { 1.0f, 0.0f, 0.0f, 0.0f },
} };

const Matrix4x4 BASIS_CATMULL_ROM = { {
    { -0.5f, 1.5f, -1.5f, 0.5f },
    { 1.0f, -2.5f, 2.0f, -0.5f },
    { -0.5f, 0.0f, 0.5f, 0.0f },
    { 0.0f, 1.0f, 0.0f, 0.0f },
} };

const Matrix4x4 BASIS_HERMITE = { {
    { 2.0f, -2.0f, 1.0f, 1.0f },
    { -3.0f, 3.0f, -2.0f, -1.0f },
    { 0.0f, 0.0f, 1.0f, 0.0f },
    { 1.0f, 0.0f, 0.0f, 0.0f },
} };

namespace {

// Splitting stops at this depth even where the tolerance is not met.
const int kMaxRefineDepth = 20;
// Longest first half-chord of a straight piece, in pixels.
const float kMaxHalfChord = 50.0f;
// Largest excess of the half-chords over the chord, in pixels.
const float kMaxChordExcess = 0.001f;

float Distance(float x0, float y0, float x1, float y1)
{
    float dx = x1 - x0;
    float dy = y1 - y0;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

Spline2D::Spline2D() : Spline<vector2f>(BASIS_BEZIER, 3) {}

float Spline2D::CubicComponent(float q0, float q1, float q2, float q3, float t) const
{
    double r[4];
    for (int k = 0; k < 4; ++k)
        r[k] = double(basis.m[k][0]) * q0 + double(basis.m[k][1]) * q1
            + double(basis.m[k][2]) * q2 + double(basis.m[k][3]) * q3;
    double td = t;
    return float(r[0] * td * td * td + r[1] * td * td + r[2] * td + r[3]);
}

vector2f Spline2D::SegmentPoint(unsigned segment, float t) const
{
    size_t n = points.size();
    const vector2f& p0 = points[segment % n];
    const vector2f& p1 = points[(segment + 1) % n];
    const vector2f& p2 = points[(segment + 2) % n];
    const vector2f& p3 = points[(segment + 3) % n];
    return { CubicComponent(p0.x, p1.x, p2.x, p3.x, t), CubicComponent(p0.y, p1.y, p2.y, p3.y, t) };
}

void Spline2D::Build()
{
    keys.clear();
    size_t n = points.size();
    // Fewer than two points would make the segment loop below run past the
    // end of the points; such a curve has no keys and evaluates to the origin.
    if (n < 2 || step < 1)
        return;

    vector2f p = SegmentPoint(0, 0.0f);
    keys.push_back({ 0.0f, 0.0f, p.x, p.y });
    for (unsigned i = 0; i < unsigned(n) - unsigned(step) + 1u; i += unsigned(step)) {
        const SplineKey s = keys.back();
        vector2f e = SegmentPoint(i, 1.0f);
        float param = float(i + unsigned(step)) / float(step);
        keys.push_back({ param, s.distance + Distance(s.x, s.y, e.x, e.y), e.x, e.y });
        Refine(keys.size() - 2, i, 0);
    }

    // With two points no segment is laid and the only key keeps param 0.
    float last = keys.back().param;
    if (last > 0.0f)
        for (SplineKey& k : keys)
            k.param /= last;
}

size_t Spline2D::Refine(size_t a, unsigned segment, int depth)
{
    const SplineKey A = keys[a];
    const SplineKey B = keys[a + 1];
    float mid = (A.param + B.param) * 0.5f;
    float t = mid - float(segment) / float(step);
    vector2f m = SegmentPoint(segment, t);

    float d1 = Distance(A.x, A.y, m.x, m.y);
    float d2 = Distance(m.x, m.y, B.x, B.y);
    float d0 = Distance(A.x, A.y, B.x, B.y);
    float excess = d1 + d2 - d0;
    if (d1 <= kMaxHalfChord && excess <= kMaxChordExcess)
        return 0;
    // A curve through non-finite points would split for ever; it stays as
    // it is, and so does any piece once the depth bound is reached.
    if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(excess) || depth >= kMaxRefineDepth)
        return 0;

    for (size_t k = a + 1; k < keys.size(); ++k)
        keys[k].distance += excess;
    keys.insert(keys.begin() + std::ptrdiff_t(a + 1), SplineKey { mid, A.distance + d1, m.x, m.y });

    size_t added = 1 + Refine(a, segment, depth + 1);
    added += Refine(a + added, segment, depth + 1);
    return added;
}

unsigned Spline2D::FindSegment(float distance) const
{
    if (keys.size() < 2)
        return 0;
    bool ascending = keys.back().distance >= keys.front().distance;
    size_t lo = 0, hi = keys.size();
    while (hi - lo > 1) {
        size_t m = (lo + hi) / 2;
        if ((distance >= keys[m].distance) == ascending)
            lo = m;
        else
            hi = m;
    }
    return unsigned(lo);
}

vector2f Spline2D::Evaluate(float distance)
{
    if (keys.empty())
        return { 0.0f, 0.0f };
    const SplineKey& first = keys.front();
    const SplineKey& last = keys.back();
    if (first.distance >= distance)
        return { first.x, first.y };
    if (distance >= last.distance)
        return { last.x, last.y };
    unsigned k = FindSegment(distance);
    if (size_t(k) + 1 >= keys.size())
        return { last.x, last.y };
    const SplineKey& k0 = keys[k];
    const SplineKey& k1 = keys[k + 1];
    float span = k1.distance - k0.distance;
    return { (k0.x * (k1.distance - distance) + k1.x * (distance - k0.distance)) / span,
        (k0.y * (k1.distance - distance) + k1.y * (distance - k0.distance)) / span };
}
