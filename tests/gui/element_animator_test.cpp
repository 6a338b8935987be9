#include <gtest/gtest.h>

#include <cmath>

#include "gui/element_animator.h"

namespace {

// Frame times exact in binary, so sums land on the expected instants.
void Advance(CElementAnimator& a, double seconds, double step = 0.0625)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        a.Update(step);
}

TEST(ElementAnimator, FadeInContinuesFromTheCurrentValue)
{
    CElementAnimator a(0.5);
    double target = -1;
    a.SetTarget(&target);
    a.StartFadeIn(2.0);
    Advance(a, 0.5);
    EXPECT_DOUBLE_EQ(a.Value(), 0.75);
    Advance(a, 0.5);
    EXPECT_DOUBLE_EQ(a.Value(), 1.0);
    EXPECT_FALSE(a.IsFadingIn());
    EXPECT_DOUBLE_EQ(target, 1.0);

    a.StartFadeOut(0.5);
    Advance(a, 0.25);
    EXPECT_DOUBLE_EQ(a.Value(), 0.5);
    Advance(a, 0.25);
    EXPECT_DOUBLE_EQ(a.Value(), 0.0);
}

TEST(ElementAnimator, FlashSwingsBetweenItsBounds)
{
    CElementAnimator a(1.0);
    a.StartFlash(1.0, 0.2, 1.0);
    a.Update(0.0);
    EXPECT_DOUBLE_EQ(a.Value(), 0.2);
    Advance(a, 0.5);
    EXPECT_DOUBLE_EQ(a.Value(), 1.0);
    // The turn happens on the step that would pass the top, so with steps
    // that land on it exactly the way down ends one step later.
    Advance(a, 0.5625);
    EXPECT_DOUBLE_EQ(a.Value(), 0.2);

    // A second start keeps the running flash and its bounds.
    a.StartFlash(4.0, 0.0, 0.5);
    Advance(a, 0.5);
    EXPECT_DOUBLE_EQ(a.Value(), 0.2 + 0.8 * 0.875);
    // A fade stops it.
    a.StartFadeIn(1.0);
    EXPECT_FALSE(a.IsFlashing());
}

TEST(ElementAnimator, PulseLevels)
{
    struct Case {
        double at;
        double level;
        int count;
    } cases[] = { { 0.1, 0.5, 3 }, { 0.2, 1.0, 3 }, { 0.95, 0.5, 3 }, { 1.75, 0.0, 0 } };
    for (const Case& c : cases) {
        CElementAnimator a(0.0);
        a.StartFadeInWithPulse(0.5, 0.2, 1.5, 3);
        Advance(a, c.at, 0.05);
        EXPECT_NEAR(a.GetPulseLevel(), c.level, 1e-9) << "at " << c.at;
        EXPECT_EQ(a.GetPulseCount(), c.count) << "at " << c.at;
    }
}

TEST(ElementAnimator, RangeMoveWrapsFromMaxToMin)
{
    CElementAnimator a;
    a.StartRangeMove(2.0, 0, 100, 0, 0, 0, 50, 20);
    double dx, dy;
    ASSERT_TRUE(a.GetOscillationOffset(&dx, &dy));
    EXPECT_DOUBLE_EQ(50 + dx, 50);
    EXPECT_DOUBLE_EQ(dy, 0);
    Advance(a, 1.0);
    a.GetOscillationOffset(&dx, &dy);
    EXPECT_DOUBLE_EQ(50 + dx, 100);
    Advance(a, 0.25);
    a.GetOscillationOffset(&dx, &dy);
    EXPECT_DOUBLE_EQ(50 + dx, 12.5);

    // An oscillation does not replace a running move; a range move replaces an oscillation.
    a.StartOscillation(1.0, 10, 0, 0);
    a.GetOscillationOffset(&dx, &dy);
    EXPECT_DOUBLE_EQ(50 + dx, 12.5);
    CElementAnimator b;
    b.StartOscillation(1.0, 10, 0, 0);
    b.StartRangeMove(2.0, 0, 100, 0, 0, 0, 50, 0);
    b.GetOscillationOffset(&dx, &dy);
    EXPECT_DOUBLE_EQ(dx, 0);
}

TEST(ElementAnimator, OscillationAndRotationWithAZeroPeriodStayStill)
{
    CElementAnimator a;
    a.StartOscillation(1.0, 10, 0, 5);
    Advance(a, 0.25);
    double dx, dy;
    ASSERT_TRUE(a.GetOscillationOffset(&dx, &dy));
    EXPECT_NEAR(dx, 10, 1e-6);
    EXPECT_DOUBLE_EQ(dy, 0);

    CElementAnimator r;
    double angle = -1;
    EXPECT_FALSE(r.GetRotation(&angle));
    r.StartRotation(0);
    Advance(r, 1.0);
    ASSERT_TRUE(r.GetRotation(&angle));
    EXPECT_DOUBLE_EQ(angle, 0);
    r.StartRotation(2.0);
    Advance(r, 1.0);
    r.GetRotation(&angle);
    EXPECT_NEAR(angle, 3.14159265, 1e-6);
}

} // namespace
