/*
 * Checks how a mover lays a curved path between two points and then travels it. A start call fills
 * four path points, a length, a speed and an acceleration; update calls advance the distance along
 * the path and refresh x and y until finished is set, and GetHeading gives the direction of
 * travel. The start calls draw random values, so the tests either accept a range or replay the
 * seeded draws. Several tests overwrite speed, acceleration or distance after the start to place
 * the mover at one exact moment. Positions have y growing downwards, while angles count y as
 * growing upwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/curve_mover.h"
#include "platform/crt.h"
#include "support/test_support.h"

namespace {

// Seeds both random generators before each test, because the start calls draw from the engine's
// and from the C runtime's.
class CurveMoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = env.CreateEngine();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
        // engine.
        ASSERT_NE(engine, nullptr);
        engine->Random_Seed(12345);
        crt_srand(1);
    }

    HeadlessEnv env;
    Engine* engine = nullptr;
};

struct InnerCase {
    const char* name;
    bool wide;
    double x0, y0, x1, y1;
    // Both inner points are expected at this one place: the middle of the line, shifted along the
    // axis of the smaller difference by that difference, or by twice as much for the wide arc.
    // From (0, 0) to (400, 100) the middle is (200, 50), so y becomes 50 + 100 = 150, or 50 + 200
    // = 250 when wide. The sign follows the travel: going up by 100 gives 50 - 100 = -50.
    float cx, cy;
};

} // namespace

TEST_F(CurveMoverTest, InnerPointsOfArcAndWideArc)
{
    const InnerCase cases[] = {
        { "arc right and down", false, 0, 0, 400, 100, 200, 150 },
        { "arc left and up", false, 400, 100, 0, 0, 200, -50 },
        { "arc steep", false, 0, 0, 100, 400, 150, 200 },
        { "arc steep to the left", false, 100, 0, 0, 400, -50, 200 },
        { "wide right and down", true, 0, 0, 400, 100, 200, 250 },
    };
    for (const InnerCase& c : cases) {
        CCurveMover m;
        if (c.wide)
            m.StartWideArc(c.x0, c.y0, c.x1, c.y1);
        else
            m.StartArc(c.x0, c.y0, c.x1, c.y1);
        ASSERT_EQ(m.path.points.size(), 4u) << c.name;
        for (int i : { 1, 2 }) {
            EXPECT_EQ(m.path.points[i].x, c.cx) << c.name << " point " << i;
            EXPECT_EQ(m.path.points[i].y, c.cy) << c.name << " point " << i;
        }
        EXPECT_EQ(m.x, c.x0) << c.name;
        EXPECT_EQ(m.y, c.y0) << c.name;
        EXPECT_EQ(m.distance, 0.0) << c.name;
        EXPECT_EQ(m.length, m.path.keys.back().distance) << c.name;
        EXPECT_GE(m.speed, 320.0) << c.name;
        EXPECT_LE(m.speed, 350.0) << c.name;
        EXPECT_GE(m.acceleration, 400.0) << c.name;
        EXPECT_LE(m.acceleration, 500.0) << c.name;
    }
}

TEST_F(CurveMoverTest, ScreenArcArrivesFromTheSideAwayFromTheEdge)
{
    struct Case {
        double x1, y1;
        // Each range is the quarter turn that faces the start. For (900, 100), cosine and sine are
        // both negative from pi to 1.5 pi, so the inner point lies left of and below the end,
        // towards (600, 400).
        double minAngle, maxAngle; // of the end's inner point seen from the end
    } cases[] = {
        { 900, 100, M_PI, 1.5 * M_PI },
        { 900, 600, 0.5 * M_PI, M_PI },
        { 300, 100, -0.5 * M_PI, 0.0 },
        { 300, 600, 0.0, 0.5 * M_PI },
    };
    for (const Case& c : cases) {
        CCurveMover m;
        m.StartScreenArc(600, 400, c.x1, c.y1);
        const vector2f& c2 = m.path.points[2];
        // Back from (C2.x - x1, -(C2.y - y1)) to an angle in the case's range.
        double a = std::atan2(-(c2.y - c.y1), c2.x - c.x1);
        // atan2 gives at most pi, so the first case's angles come back between -pi and -pi / 2 and
        // need a full turn added. The small margin keeps a value rounded to just under the minimum
        // from being turned past the maximum.
        while (a < c.minAngle - 1e-6)
            a += 2 * M_PI;
        EXPECT_LE(a, c.maxAngle + 1e-6) << c.x1 << "," << c.y1;
        // A fifth of the summed x and y distances: (300 + 300) / 5 = 120 for the first case.
        double r = (std::fabs(c.y1 - 400) + std::fabs(c.x1 - 600)) / 5;
        EXPECT_NEAR(std::hypot(c2.x - c.x1, c2.y - c.y1), r, 1e-3);
        EXPECT_GE(m.speed, 60.0);
        EXPECT_LE(m.speed, 80.0);
    }
}

TEST_F(CurveMoverTest, RandomArcDrawsFromBothGenerators)
{
    // The side and the speed profile come from the engine's generator, the
    // four angle and radius draws from the C runtime's.
    engine->Random_Seed(99);
    crt_srand(5);
    CCurveMover m;
    m.StartRandomArc(100, 100, 500, 200);

    // Seeding again replays the sequence, so the draws have to be repeated in the mover's own
    // order: side, speed, acceleration.
    engine->Random_Seed(99);
    int side = engine->Random_Int(0, 1);
    float speed = engine->Random_Float(50, 80);
    float accel = engine->Random_Float(600, 800);
    EXPECT_EQ(m.speed, speed);
    EXPECT_EQ(m.acceleration, accel);

    crt_srand(5);
    // Ten low bits scaled to 0 to 1, both ends included. The two angles are drawn before the two
    // radii.
    double u[4];
    for (double& v : u)
        v = (crt_rand() & 1023) / 1023.0;
    double pi = double(3.1415927f), third = double(1.0471976f);
    // The side swaps the sectors of the two ends: with side 1 the first angle lies between 60 and
    // 120 degrees and the second between -60 and 0.
    double a1 = u[0] * pi / 3 + (side ? third : -third);
    double a2 = u[1] * pi / 3 + (side ? -third : third);
    double r1 = (u[2] * 0.7 + 0.3) * 400, r2 = (u[3] * 0.7 + 0.3) * 400;
    EXPECT_FLOAT_EQ(m.path.points[1].x, float(100 + std::cos(a1) * r1));
    EXPECT_FLOAT_EQ(m.path.points[1].y, float(100 - std::sin(a1) * r1));
    EXPECT_FLOAT_EQ(m.path.points[2].x, float(500 + std::cos(a2) * r2));
    EXPECT_FLOAT_EQ(m.path.points[2].y, float(200 - std::sin(a2) * r2));
}

TEST_F(CurveMoverTest, SpeedFloorsInTheSecondHalf)
{
    CCurveMover easy;
    easy.StartRandomArc(0, 0, 1000, 0);
    easy.acceleration = 5000; // brakes hard once past the middle
    bool secondHalf = false;
    // No frame limit here: the floor is what ends the loop. At speed 10 a frame still moves 1.25
    // pixels, while a deceleration of 5000 takes 625 off the speed each frame.
    while (!easy.finished) {
        easy.UpdateEaseInOut(0.125);
        if (easy.distance >= easy.length * 0.5 && !easy.finished) {
            secondHalf = true;
            EXPECT_GE(easy.speed, 10.0);
        }
    }
    // Keeps the floor check above from passing by never having run.
    EXPECT_TRUE(secondHalf);

    CCurveMover brake;
    brake.StartWideArc(0, 0, 1000, 0);
    while (!brake.finished) {
        brake.UpdateBrake(0.0625);
        if (brake.braking) {
            EXPECT_GE(brake.speed, 500.0);
        }
    }
    EXPECT_TRUE(brake.braking);
}

TEST_F(CurveMoverTest, BrakeTakesTheSpeedAtTheMiddleAsDeceleration)
{
    CCurveMover m;
    m.StartWideArc(0, 0, 1000, 0);
    m.speed = 400;
    // Without acceleration the speed is still exactly 400 when the middle is crossed, so the
    // deceleration taken from it can be compared exactly.
    m.acceleration = 0;
    // Jump to just short of the middle: the next frame crosses it.
    m.distance = m.length * 0.5 - 1;
    m.UpdateBrake(0.125);
    EXPECT_TRUE(m.braking);
    EXPECT_EQ(m.acceleration, 400.0);
    EXPECT_EQ(m.speed, 500.0) << "400 - 400 / 8 is below the floor";
}

TEST_F(CurveMoverTest, BrakeSlowsTimeOverTheLastFifth)
{
    CCurveMover m;
    m.StartWideArc(0, 0, 1000, 0);
    // Starts out already braking, so the zero acceleration stays in force and the speed rests on
    // its floor of 500.
    m.braking = true;
    m.acceleration = 0;
    m.speed = 500;
    m.distance = m.length * 0.9; // f = 1 - 0.1 * 4 = 0.6
    double before = m.distance;
    m.UpdateBrake(0.125);
    // 37.5 pixels instead of the 62.5 of an unslowed frame. About 100 pixels remain, so the end
    // does not cut the step short.
    EXPECT_NEAR(m.distance - before, 500 * 0.6 * 0.125, 1e-9);
}

TEST_F(CurveMoverTest, LastUpdateLandsExactlyOnTheEnd)
{
    using Update = void (CCurveMover::*)(double);
    const Update updates[] = { &CCurveMover::UpdateEaseIn, &CCurveMover::UpdateEaseInOut,
        &CCurveMover::UpdateAccelerate, &CCurveMover::UpdateBrake };
    for (Update u : updates) {
        CCurveMover m;
        m.StartArc(10, 20, 310, 120);
        int frames = 0;
        // The limit turns a mover that never finishes into a failure instead of a hang.
        while (!m.finished && frames < 10000) {
            (m.*u)(0.125);
            ++frames;
        }
        ASSERT_TRUE(m.finished);
        EXPECT_EQ(m.distance, m.length);
        EXPECT_EQ(m.x, 310.0);
        EXPECT_EQ(m.y, 120.0);
        double speed = m.speed;
        (m.*u)(0.125);
        EXPECT_EQ(m.distance, m.length);
        EXPECT_EQ(m.speed, speed) << "updates after the end change nothing";
        EXPECT_EQ(m.x, 310.0);
    }
}

TEST_F(CurveMoverTest, EaseInKeepsItsSpeedInTheSecondHalf)
{
    CCurveMover m;
    m.StartArc(0, 0, 1000, 0);
    // Exactly half the length already counts as the second half.
    m.distance = m.length * 0.5;
    double speed = m.speed;
    m.UpdateEaseIn(0.125);
    EXPECT_EQ(m.speed, speed);
    m.UpdateAccelerate(0.125);
    EXPECT_EQ(m.speed, speed + m.acceleration * 0.125);
}

TEST_F(CurveMoverTest, HeadingStraightDownAndAtTheEnd)
{
    // A vertical path has both inner points on the line, pushed sideways by 0.
    CCurveMover down;
    down.StartArc(100, 100, 100, 500);
    down.path.points[1] = { 100, 200 };
    down.path.points[2] = { 100, 400 };
    // Changed points take effect through Build, and the mover's separate length field must then be
    // refreshed to match the new path.
    down.path.Build();
    down.length = down.path.Length();
    EXPECT_NEAR(down.GetHeading(), -M_PI / 2, 1e-6);
    while (!down.finished)
        down.UpdateAccelerate(0.125);
    EXPECT_NEAR(down.GetHeading(), -M_PI / 2, 1e-3) << "the last 0.1 pixels before the end";

    CCurveMover right;
    right.StartArc(0, 0, 400, 100);
    while (!right.finished)
        right.UpdateEaseIn(0.125);
    // The Bezier arrives from its inner point (200, 150): up and to the right.
    double expect = std::atan2(-(100.0 - 150.0), 400.0 - 200.0);
    // The difference (200, -50) with y turned upwards gives atan2(50, 200), about 0.245.
    EXPECT_NEAR(right.GetHeading(), expect, 0.02);
}

TEST_F(CurveMoverTest, IdenticalEndsFinishOnTheFirstUpdate)
{
    CCurveMover m;
    m.StartArc(50, 60, 50, 60);
    // With no length there is nothing to travel and no direction to measure, so the mover must
    // stay on its point and report a plain 0 as heading.
    EXPECT_EQ(m.length, 0.0);
    m.UpdateEaseIn(0.125);
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(m.x, 50.0);
    EXPECT_EQ(m.y, 60.0);
    EXPECT_EQ(m.GetHeading(), 0.0);
}
