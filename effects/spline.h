#ifndef EFFECTS_SPLINE_H
#define EFFECTS_SPLINE_H
/*
 * Cubic curves through 2-D control points, sampled once into keys ordered by
 * arc length, so that owners ask for the point at a travelled distance.
 *
 * Owners append control points to `points`, call Build once and then
 * Evaluate every frame. Main thread only.
 */
#include <cstddef>
#include <vector>

#include "effects/vector2f.h"

// A basis matrix: four rows of four.
struct Matrix4x4 {
    float m[4][4];
};

// The four basis matrices every curve user shares. The game builds all of
// its curves with the Bezier one.
extern const Matrix4x4 BASIS_BSPLINE;
extern const Matrix4x4 BASIS_BEZIER;
extern const Matrix4x4 BASIS_CATMULL_ROM;
extern const Matrix4x4 BASIS_HERMITE;

// One sample of a built curve: its parameter (0 at the first key, 1 at the
// last), its arc length in pixels from the first key, and the point.
struct SplineKey {
    float param;
    float distance;
    float x, y;
};

// The abstract curve over points of type T.
template <typename T>
class Spline {
public:
    // Discards the keys and samples the curve anew from the points.
    virtual void Build() = 0;
    // The point at the given arc length in pixels.
    virtual T Evaluate(float distance) = 0;

    Matrix4x4 basis;
    // Control points by which one cubic segment advances to the next (3: a
    // segment begins at the last point of the one before).
    int step;
    std::vector<T> points;
    std::vector<SplineKey> keys;

protected:
    Spline(const Matrix4x4& b, int s) : basis(b), step(s) {}
    // Never deleted through the base.
    ~Spline() = default;
    Spline(const Spline&) = delete;
    Spline& operator=(const Spline&) = delete;
};

class Spline2D : public Spline<vector2f> {
public:
    // The Bezier basis, step 3, no points, no keys.
    Spline2D();

    // A curve of fewer than two control points gets no keys.
    void Build() override;
    // Before the first key (negative distances included) the first key's
    // point; at or past the total length the last key's point; between keys
    // the straight line between them. The origin when there are no keys.
    vector2f Evaluate(float distance) override;

    // The key at which the straight piece holding the distance begins
    // (binary search; keys may run in either order of distance). 0 with
    // fewer than two keys.
    unsigned FindSegment(float distance) const;
    // One coordinate of one cubic segment at t through the basis.
    float CubicComponent(float q0, float q1, float q2, float q3, float t) const;
    // The total arc length: the distance of the last key, 0 without keys.
    float Length() const { return keys.empty() ? 0.0f : keys.back().distance; }

private:
    vector2f SegmentPoint(unsigned segment, float t) const;
    // Subdivides the piece from key a to key a + 1 of the given segment
    // until it lies within the chord tolerance; gives the number of keys it
    // inserted.
    std::size_t Refine(std::size_t a, unsigned segment, int depth);
};

#endif
