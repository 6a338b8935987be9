/*
 * Checks the cubic basis matrices and how Spline2D turns control points into a table of keys by
 * distance. The tests that build a curve set its points and call Build, then read keys, Length,
 * Evaluate or FindSegment. Expected values come from curves whose shape is known beforehand, such
 * as a straight line or a quarter circle. Too few points, non-finite coordinates and a repeated
 * Build have tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effects/spline.h"

namespace {

void Fill(Spline2D& s, const std::vector<vector2f>& pts)
{
    // Keys come from the points only when Build runs, so the two steps stay together and in this
    // order.
    s.points = pts;
    s.Build();
}

float Chord(const SplineKey& a, const SplineKey& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

TEST(SplineBasis, EachBasisMeetsItsDefiningProperty)
{
    // q = 1, 2, 4, 8: distinct enough that a swapped entry shows.
    struct Case {
        const char* name;
        const Matrix4x4* basis;
        float t;
        float expected;
    } cases[] = {
        { "bezier starts at q0", &BASIS_BEZIER, 0.0f, 1.0f },
        { "bezier ends at q3", &BASIS_BEZIER, 1.0f, 8.0f },
        { "bezier middle", &BASIS_BEZIER, 0.5f, (1 + 3 * 2 + 3 * 4 + 8) / 8.0f },
        { "catmull-rom passes q1", &BASIS_CATMULL_ROM, 0.0f, 2.0f },
        { "catmull-rom passes q2", &BASIS_CATMULL_ROM, 1.0f, 4.0f },
        { "b-spline start", &BASIS_BSPLINE, 0.0f, (1 + 4 * 2 + 4) / 6.0f },
        { "b-spline end", &BASIS_BSPLINE, 1.0f, (2 + 4 * 4 + 8) / 6.0f },
        { "hermite starts at q0", &BASIS_HERMITE, 0.0f, 1.0f },
        { "hermite ends at q1", &BASIS_HERMITE, 1.0f, 2.0f },
    };
    for (const Case& c : cases) {
        Spline2D s;
        // No points and no Build are needed to evaluate a basis. The Bezier middle, for example,
        // is (1 + 6 + 12 + 8) / 8 = 3.375.
        s.basis = *c.basis;
        EXPECT_NEAR(s.CubicComponent(1, 2, 4, 8, c.t), c.expected, 1e-5) << c.name;
    }
    // Row 3 holds the constant terms, where q1 weighs 4/6, and row 0 the cubed ones, where q0
    // weighs -1/6. Exact comparison catches a small change that the 1e-5 tolerance above would let
    // through.
    EXPECT_EQ(BASIS_BSPLINE.m[3][1], 0.6666667f);
    EXPECT_EQ(BASIS_BSPLINE.m[0][0], -0.16666667f);
}

TEST(Spline2D, StraightLineGivesKeysHundredPixelsApart)
{
    Spline2D s;
    // With the inner points at thirds, x is exactly 400 * t, so keys at t = 0, 0.25, 0.5, 0.75 and
    // 1 lie 100 pixels apart.
    Fill(s, { { 0, 0 }, { 400.0f / 3, 0 }, { 800.0f / 3, 0 }, { 400, 0 } });
    ASSERT_EQ(s.keys.size(), 5u);
    for (size_t i = 0; i < s.keys.size(); ++i) {
        EXPECT_NEAR(s.keys[i].distance, 100.0f * i, 1e-3) << "key " << i;
        EXPECT_NEAR(s.keys[i].x, 100.0f * i, 1e-3) << "key " << i;
        EXPECT_EQ(s.keys[i].y, 0.0f) << "key " << i;
        EXPECT_NEAR(s.keys[i].param, 0.25f * i, 1e-6) << "key " << i;
    }
    EXPECT_NEAR(s.Length(), 400.0f, 1e-3);
}

TEST(Spline2D, CurvedSegmentKeysAreRunningSumsInParameterOrder)
{
    Spline2D s;
    Fill(s, { { 0, 0 }, { 0, 300 }, { 300, -200 }, { 400, 100 } });
    // A bent segment needs more than the five keys that were enough for the straight one.
    ASSERT_GT(s.keys.size(), 5u);
    EXPECT_EQ(s.keys.front().param, 0.0f);
    EXPECT_EQ(s.keys.back().param, 1.0f);
    EXPECT_EQ(s.keys.front().distance, 0.0f);
    double sum = 0;
    for (size_t i = 1; i < s.keys.size(); ++i) {
        const SplineKey& a = s.keys[i - 1];
        const SplineKey& b = s.keys[i];
        sum += Chord(a, b);
        EXPECT_LT(a.param, b.param) << "key " << i;
        EXPECT_NEAR(b.distance, sum, 1e-2) << "key " << i;
        // No straight piece is longer than two half-chords of 50 pixels.
        EXPECT_LE(Chord(a, b), 100.0f + 1e-3) << "key " << i;
    }
    EXPECT_EQ(s.keys.back().x, 400.0f);
    EXPECT_EQ(s.keys.back().y, 100.0f);
}

TEST(Spline2D, ArcLengthOfQuarterCircle)
{
    // The usual cubic approximation of a quarter circle of radius 100; its
    // length (by fine numeric integration) is 157.1017.
    const float k = 55.22847f;
    Spline2D s;
    Fill(s, { { 100, 0 }, { 100, k }, { k, 100 }, { 0, 100 } });
    // Distances are sums of chords, which fall short of the arc. Four equal chords of this circle
    // would give about 156.07, a full pixel too little, so the tolerance limits how coarse the
    // keys may be.
    EXPECT_NEAR(s.Length(), 157.1017f, 0.02f);
}

TEST(Spline2D, EvaluateBeforeStartPastEndAndBetweenKeys)
{
    Spline2D s;
    Fill(s, { { 10, 20 }, { 10, 300 }, { 300, 300 }, { 400, 50 } });
    struct Case {
        float d;
        float x, y;
    } ends[] = {
        { -50.0f, 10, 20 },
        { 0.0f, 10, 20 },
        { s.Length(), 400, 50 },
        { s.Length() + 1000.0f, 400, 50 },
    };
    for (const Case& c : ends) {
        vector2f p = s.Evaluate(c.d);
        EXPECT_EQ(p.x, c.x) << "distance " << c.d;
        EXPECT_EQ(p.y, c.y) << "distance " << c.d;
    }

    // A quarter of the way along the piece from key 2 to key 3.
    const SplineKey& a = s.keys[2];
    const SplineKey& b = s.keys[3];
    // Between two keys the position is interpolated linearly by distance, so the expected point
    // lies on the chord and not on the true curve.
    float d = a.distance + 0.25f * (b.distance - a.distance);
    vector2f p = s.Evaluate(d);
    EXPECT_NEAR(p.x, a.x + 0.25f * (b.x - a.x), 1e-3);
    EXPECT_NEAR(p.y, a.y + 0.25f * (b.y - a.y), 1e-3);
    EXPECT_EQ(s.FindSegment(d), 2u);
}

TEST(Spline2D, SevenPointsGiveTwoSegmentsSixPointsWrap)
{
    std::vector<vector2f> pts = { { 0, 0 }, { 50, 100 }, { 150, 100 }, { 200, 0 }, { 250, -100 }, { 350, -100 }, { 400, 0 } };
    // Neighbouring segments share a control point: 0 to 3 and 3 to 6. The join is therefore point
    // 3, at (200, 0), halfway through the parameter range.
    Spline2D seven;
    Fill(seven, pts);
    EXPECT_EQ(seven.keys.back().x, 400.0f);
    EXPECT_EQ(seven.keys.back().y, 0.0f);
    bool sawJoin = false;
    for (const SplineKey& k : seven.keys)
        if (k.param == 0.5f) {
            sawJoin = true;
            EXPECT_EQ(k.x, 200.0f);
            EXPECT_EQ(k.y, 0.0f);
        }
    EXPECT_TRUE(sawJoin) << "a key at the end of the first segment";

    // Six points: the second segment runs 3, 4, 5 and back to point 0.
    pts.pop_back();
    Spline2D six;
    Fill(six, pts);
    EXPECT_EQ(six.keys.back().x, 0.0f);
    EXPECT_EQ(six.keys.back().y, 0.0f);
    EXPECT_EQ(six.keys.back().param, 1.0f);
}

TEST(Spline2D, FindSegmentWithOneKeyAndWithDescendingKeys)
{
    Spline2D s;
    s.keys = { { 0, 5, 0, 0 } };
    // With a single key there is no piece to search, and the index must still be valid on both
    // sides.
    EXPECT_EQ(s.FindSegment(100.0f), 0u);
    EXPECT_EQ(s.FindSegment(-100.0f), 0u);

    // Distances fall from 30 to 0 here. 20 lies on the border of two pieces and belongs to the
    // earlier one, key 0, while -1 is beyond the end and gives the last key.
    s.keys = { { 0, 30, 0, 0 }, { 0, 20, 0, 0 }, { 0, 10, 0, 0 }, { 0, 0, 0, 0 } };
    struct Case {
        float d;
        unsigned key;
    } cases[] = { { 25.0f, 0u }, { 15.0f, 1u }, { 20.0f, 0u }, { 5.0f, 2u }, { -1.0f, 3u } };
    for (const Case& c : cases)
        EXPECT_EQ(s.FindSegment(c.d), c.key) << "distance " << c.d;
}

TEST(Spline2D, TooFewPoints)
{
    struct Case {
        std::vector<vector2f> points;
        size_t keys;
        vector2f evaluated;
    } cases[] = {
        { {}, 0, { 0, 0 } },
        { { { 7, 8 } }, 0, { 0, 0 } },
        { { { 7, 8 }, { 70, 80 } }, 1, { 7, 8 } },
    };
    // Below two points there are no keys and Evaluate falls back to (0, 0). Two points make no
    // segment either, but the first is kept as the only key.
    for (const Case& c : cases) {
        Spline2D s;
        Fill(s, c.points);
        ASSERT_EQ(s.keys.size(), c.keys) << c.points.size() << " points";
        for (const SplineKey& k : s.keys) {
            EXPECT_EQ(k.param, 0.0f);
            EXPECT_EQ(k.distance, 0.0f);
        }
        for (float d : { -1.0f, 0.0f, 10.0f }) {
            vector2f p = s.Evaluate(d);
            EXPECT_EQ(p.x, c.evaluated.x) << c.points.size() << " points at " << d;
            EXPECT_EQ(p.y, c.evaluated.y) << c.points.size() << " points at " << d;
        }
        EXPECT_EQ(s.Length(), 0.0f);
    }
}

TEST(Spline2D, NonFinitePointsStillFinishBuilding)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Comparisons with NaN are false and halving infinity never makes it smaller, so subdivision
    // must not depend on lengths alone to stop. Reaching the check below is the main result.
    for (float bad : { nan, inf }) {
        Spline2D s;
        Fill(s, { { 0, 0 }, { bad, 10 }, { 20, 20 }, { 30, 30 } });
        EXPECT_GE(s.keys.size(), 2u);
    }
}

TEST(Spline2D, RebuildDiscardsOldKeys)
{
    Spline2D s;
    Fill(s, { { 0, 0 }, { 100, 0 }, { 200, 0 }, { 300, 0 } });
    size_t first = s.keys.size();
    // If Build appended to the old keys, the count would grow here.
    s.Build();
    EXPECT_EQ(s.keys.size(), first);
}
