/*
 * Drives the flying spark through whole flights in fixed time steps and checks its path, speed,
 * ribbon trail, particle emitter and drawing. A test gives the spark an emitter with a
 * description, calls one of the Start methods, and then repeats Update until the state of interest
 * is reached. Start sets speed, width and point life, so tests that need other values assign them
 * afterwards. The steps are powers of two, which keeps sums of time and speed exact and allows
 * many plain equality checks. Drawing tests use an engine that records quads and compare these
 * with the trail points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/flying_spark.h"
#include "platform/crt.h"
#include "support/resource_test_engine.h"
#include "support/test_support.h"

namespace {

// An endless emitter whose particles live exactly half a second. Equal minimum and maximum make
// that life fixed, so the tests can tell how long particles remain after the emitter stops.
CParticleDesc EmitterDesc()
{
    CParticleDesc d;
    d.Lifetime = -1;
    d.nEmission = 16;
    d.ParticleLifeMin = d.ParticleLifeMax = 0.5f;
    d.SizeStart = d.SizeEnd = 1;
    d.ColorStartR = d.ColorStartG = d.ColorStartB = d.ColorStartA = 1;
    d.ColorEndR = d.ColorEndG = d.ColorEndB = d.ColorEndA = 1;
    return d;
}

// Creates a fresh engine for each test and seeds it with a fixed number, so that random draws
// repeat from run to run.
class SparkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = env.CreateEngine();
        ASSERT_NE(engine, nullptr);
        engine->Random_Seed(2024);
        desc = EmitterDesc();
    }

    // Returns a spark that is ready for a Start call but has not been started. The emitter gets
    // the address of the fixture's description, which outlives the sparks local to a test.
    std::unique_ptr<CFlyingSpark> NewSpark()
    {
        auto s = std::make_unique<CFlyingSpark>();
        s->emitter = std::make_unique<CParticleSystem>();
        s->emitter->SetDesc(&desc);
        return s;
    }

    // Walks the ring from the oldest point to the newest, following Next because the slots may
    // wrap round the end of the storage. The result points into the spark's own slots, so it must
    // be fetched again after an Update.
    std::vector<const CTrailPoint*> Trail(const CFlyingSpark& s)
    {
        std::vector<const CTrailPoint*> out;
        for (uint16_t i = s.trail.First(); i != s.trail.End(); i = s.trail.Next(i))
            out.push_back(&s.trail[i]);
        return out;
    }

    HeadlessEnv env;
    Engine* engine = nullptr;
    CParticleDesc desc;
};

} // namespace

TEST_F(SparkTest, StartSetsArcTrailAndSpeeds)
{
    struct Case {
        int kind; // 0 arc, 1 slow arc, 2 random arc
        double speed, accel, life, half, widen;
    } cases[] = {
        { 0, 400, 200, 1.3, 5, 3 },
        { 1, 150, 150, 1.3, 3, 0.3 },
        { 2, 150, 150, 0.8, 3, 0.3 },
    };
    for (const Case& c : cases) {
        auto s = NewSpark();
        // The random arc takes its shape from the C runtime's generator, so a fixed seed makes the
        // path repeatable.
        crt_srand(3);
        if (c.kind == 0)
            s->StartArc(0, 0, 400, 100, 0xFF8000);
        else if (c.kind == 1)
            s->StartSlowArc(0, 0, 400, 100, 0xFF8000);
        else
            s->StartRandomArc(0, 0, 400, 100, 0xFF8000);
        EXPECT_EQ(s->speed, c.speed) << c.kind;
        EXPECT_EQ(s->acceleration, c.accel) << c.kind;
        EXPECT_EQ(s->pointLife, c.life) << c.kind;
        EXPECT_EQ(s->halfWidth, c.half) << c.kind;
        EXPECT_EQ(s->widen, c.widen) << c.kind;
        EXPECT_EQ(s->trailAlpha, 0.85) << c.kind;
        EXPECT_EQ(s->trailColour, 0xFF8000u);
        EXPECT_EQ(s->trail.count, 1u) << "the first ribbon point";
        EXPECT_EQ(s->emitter->location.x, 0.0f);
        EXPECT_EQ(s->emitter->age, CParticleSystem::kEndless) << "the emitter is fired";
        // Both fixed arcs place their two control points at the same spot. The random arc draws
        // its own, so it is left out here.
        if (c.kind < 2) {
            EXPECT_EQ(s->X1, 200.0);
            EXPECT_EQ(s->Y1, 150.0);
            EXPECT_EQ(s->X2, 200.0);
            EXPECT_EQ(s->Y2, 150.0);
        }
        // Twenty chords of the arc.
        double len = 0, px = 0, py = 0;
        // The spark's length is the sum of twenty chords and not the exact arc length. The sum
        // must be built with the same steps to agree; px and py start at 0 because the path starts
        // at the origin.
        for (int i = 1; i <= 20; ++i) {
            double qx, qy;
            s->CurvePoint(i / 20.0, &qx, &qy);
            len += std::hypot(qx - px, qy - py);
            px = qx;
            py = qy;
        }
        EXPECT_DOUBLE_EQ(s->length, len);
    }
}

// Replays the draws in order: one for the side, then four fractions. The first fraction sets the
// angle of the first control point and the third its radius. A draw added, removed or moved would
// change the shape for a given seed.
TEST_F(SparkTest, RandomArcDrawsOnlyFromTheCRuntime)
{
    auto s = NewSpark();
    crt_srand(11);
    s->StartRandomArc(100, 100, 600, 300, 0xFFFFFF);
    float engineNext = engine->Random_Float(0, 1);
    // Going back to the seed from SetUp and getting the same number again shows that the start
    // took nothing from the engine's generator.
    engine->Random_Seed(2024);
    EXPECT_EQ(engineNext, engine->Random_Float(0, 1)) << "no engine draw";

    crt_srand(11);
    int side = crt_rand() & 1;
    double u[4];
    for (double& v : u)
        v = (crt_rand() & 1023) / 1023.0;
    // The constants are single-precision values widened to double. Full double constants would
    // differ from about the eighth digit, too much for the comparison below.
    double pi = double(3.1415927f), third = double(1.0471976f);
    // The fraction spreads over 60 degrees and the side shifts it, so the angle lies between 60
    // and 120 degrees or between -60 and 0.
    double a1 = u[0] * pi / 3 + (side ? third : -third);
    // The radius runs from 150 for a fraction of 0 to 500 for a fraction of 1.
    double r1 = (u[2] * 0.7 + 0.3) * 500;
    EXPECT_DOUBLE_EQ(s->X1, 100 + std::cos(a1) * r1);
    EXPECT_DOUBLE_EQ(s->Y1, 100 - std::sin(a1) * r1);
}

// Each step adds 200 * 0.125 = 25 to the initial 400, so 43 steps give 1475 and the 44th gives
// 1500, where the speed stays. The path is 9000 pixels wide so that the spark is still under way
// by then.
TEST_F(SparkTest, SpeedReaches1500After5AndAHalfSeconds)
{
    auto s = NewSpark();
    s->StartArc(0, 0, 9000, 0, 0xFFFFFF);
    for (int f = 0; f < 43; ++f)
        s->Update(0.125);
    EXPECT_EQ(s->speed, 1475.0);
    s->Update(0.125);
    EXPECT_EQ(s->speed, 1500.0);
    s->Update(0.125);
    EXPECT_EQ(s->speed, 1500.0);
    EXPECT_FALSE(s->arrived);
}

TEST_F(SparkTest, ArrivalFrameAndAfter)
{
    auto s = NewSpark();
    s->StartSlowArc(0, 0, 300, 0, 0x00FF00);
    int frames = 0;
    // The frame limit turns a spark that never arrives into a failed assertion instead of an
    // endless loop.
    while (!s->arrived && frames < 1000) {
        s->Update(0.125);
        ++frames;
        if (!s->arrived) {
            double bx, by;
            s->CurvePoint(s->t, &bx, &by);
            EXPECT_EQ(s->x, bx);
            EXPECT_EQ(s->y, by);
        }
    }
    ASSERT_TRUE(s->arrived);
    EXPECT_EQ(s->elapsedSinceArrival, 0.0) << "still 0 in the frame of arrival";
    EXPECT_EQ(s->t, 1.0);
    const CTrailPoint& newest = s->trail[s->trail.Last()];
    EXPECT_EQ(newest.x, 300.0);
    EXPECT_EQ(newest.t, 1.0);
    EXPECT_GT(s->emitter->age, CParticleSystem::kStopped) << "the emitter stops only in the next frame";

    // The arrival frame only puts the spark at the end of the path. Counting time since arrival
    // and stopping the emitter begin one Update later.
    s->Update(0.125);
    EXPECT_EQ(s->elapsedSinceArrival, 0.125);
    EXPECT_EQ(s->emitter->age, CParticleSystem::kStopped);
    EXPECT_FALSE(s->IsFinished()) << "the emitter's particles still live";
    s->Update(0.25);
    EXPECT_EQ(s->elapsedSinceArrival, 0.375);
    // Together with the 0.375 seconds above, these steps reach at most 1.375 seconds after
    // arrival, longer than both the particle life of 0.5 and the slow arc's point life of 1.3.
    for (int f = 0; f < 8 && !s->IsFinished(); ++f)
        s->Update(0.125);
    EXPECT_TRUE(s->IsFinished());
}

TEST_F(SparkTest, EmitterFadesOverTheLast50Pixels)
{
    auto s = NewSpark();
    s->StartSlowArc(0, 0, 1000, 0, 0xFFFFFF);
    while (!s->arrived) {
        // The spark is at roughly 600 pixels a second near the end, so a step of 1/16 second
        // covers less than 40 pixels and at least one frame falls within the last 50. A step of
        // 1/8 second could jump over them.
        s->Update(0.0625);
        double left = s->length - s->distance;
        if (s->arrived)
            break;
        if (left < 50) {
            // Fade falls in a straight line with the distance left: 25 pixels to go gives 0.5.
            EXPECT_DOUBLE_EQ(s->emitter->fade, left / 50) << "at " << left << " pixels to go";
        } else {
            EXPECT_EQ(s->emitter->fade, 1.0) << "at " << left << " pixels to go";
        }
    }
}

// With no length there is no direction and no fraction of the path to divide out, so the spark
// must go straight to t = 1 with finite ribbon edges. The second point lies away from the origin,
// where rounding along the curve may leave a tiny length that is not exactly 0.
TEST_F(SparkTest, ZeroLengthPathArrivesAtOnce)
{
    const double points[][2] = { { 0, 0 }, { 250, 260 } };
    for (const auto& p : points) {
        auto s = NewSpark();
        s->StartArc(p[0], p[1], p[0], p[1], 0xFFFFFF);
        EXPECT_NEAR(s->length, 0.0, 1e-9);
        s->Update(0.125);
        EXPECT_TRUE(s->arrived) << p[0];
        EXPECT_EQ(s->t, 1.0);
        EXPECT_EQ(s->x, p[0]);
        EXPECT_EQ(s->y, p[1]);
        for (const CTrailPoint* tp : Trail(*s)) {
            EXPECT_TRUE(std::isfinite(tp->leftX) && std::isfinite(tp->rightY));
        }
    }
}

TEST_F(SparkTest, TrailPointsLieUnder10PixelsApart)
{
    auto s = NewSpark();
    s->StartArc(100, 600, 1200, 150, 0xFFFFFF);
    // Less than a point's life, so that no point has expired yet.
    for (int f = 0; f < 8; ++f)
        s->Update(0.125);
    std::vector<const CTrailPoint*> pts = Trail(*s);
    // The spark covers about 500 pixels in this second, which takes some 50 points at gaps under
    // 10. The check also ensures that the loop below has pairs to compare.
    ASSERT_GT(pts.size(), 50u);
    for (size_t i = 1; i < pts.size(); ++i) {
        double gap = std::hypot(pts[i]->x - pts[i - 1]->x, pts[i]->y - pts[i - 1]->y);
        EXPECT_LT(gap, 10.0) << "between points " << i - 1 << " and " << i;
        EXPECT_GT(pts[i]->t, pts[i - 1]->t);
        // Unit normals, edges half the width either side.
        EXPECT_NEAR(std::hypot(pts[i]->nx, pts[i]->ny), 1.0, 1e-9);
    }
    EXPECT_EQ(pts.back()->x, s->x) << "the newest point follows the spark";
    EXPECT_EQ(pts.front()->nx, pts[1]->nx) << "the first point takes the second's normal";
}

TEST_F(SparkTest, TrailHoldsAtMost512Points)
{
    auto s = NewSpark();
    s->StartArc(0, 0, 6000, 0, 0xFFFFFF);
    // Must follow the start, which sets the point life itself. At gaps under 10 pixels, a path of
    // 6000 needs more than 600 points, so the ring fills up and has to drop old ones to stay at
    // 512.
    s->pointLife = 100; // nothing expires
    size_t most = 0;
    for (int f = 0; f < 80 && !s->arrived; ++f) {
        s->Update(0.125);
        most = std::max<size_t>(most, s->trail.count);
        ASSERT_LE(s->trail.count, 512u);
    }
    EXPECT_EQ(most, 512u);
}

TEST_F(SparkTest, TrailWidensAndFades)
{
    struct Case {
        double widen;
        double endHalf; // half width of a point near the end of its life, in halfWidth
    } cases[] = { { 3.0, 3.0 }, { 0.3, 1.0 } };
    for (const Case& c : cases) {
        auto s = NewSpark();
        s->StartArc(0, 300, 1000, 300, 0xFFFFFF);
        s->widen = c.widen;
        s->pointLife = 1.0;
        for (int f = 0; f < 7; ++f)
            s->Update(0.125);
        // The second point is laid in the first frame with age 0, so after seven frames its age is
        // 0.75.
        const CTrailPoint& p = *Trail(*s)[1];
        double f = p.age / s->pointLife;
        // For widen 3 and f = 0.75 the half width is (0.75 * 2 + 1) * 5 = 12.5. A widen below 1
        // does not narrow the ribbon; it keeps its initial width.
        double expectHalf = c.widen > 1 ? (f * (c.widen - 1) + 1) * s->halfWidth : s->halfWidth;
        EXPECT_NEAR(std::hypot(p.leftX - p.rightX, p.leftY - p.rightY), 2 * expectHalf, 1e-9) << c.widen;
        EXPECT_NEAR(p.alpha, (1 - f) * 0.85, 1e-12);
    }

    // With widen 3 a point ends its life three times as wide.
    auto s = NewSpark();
    s->StartArc(0, 300, 1000, 300, 0xFFFFFF);
    s->pointLife = 1.0;
    for (int f = 0; f < 8; ++f)
        s->Update(0.125);
    const CTrailPoint& oldest = *Trail(*s)[1];
    EXPECT_NEAR(oldest.age, 0.875, 1e-12);
    double w = std::hypot(oldest.leftX - oldest.rightX, oldest.leftY - oldest.rightY);
    // One more frame makes the age 0.875, so the full width is 2 * 5 * 2.75 = 27.5, not yet the 30
    // of a point at its very end.
    EXPECT_NEAR(w, 2 * 5 * (0.875 * 2 + 1), 1e-9);
}

TEST_F(SparkTest, TrailFadedOnceEveryPointIsOlderThanItsLife)
{
    auto s = NewSpark();
    s->StartSlowArc(0, 0, 120, 0, 0xFFFFFF);
    while (!s->arrived)
        s->Update(0.125);
    EXPECT_FALSE(s->trailFaded);
    // Eleven steps make 1.375 seconds, just over the slow arc's point life of 1.3, so even the
    // point laid on arrival has run out.
    for (int f = 0; f < 11; ++f)
        s->Update(0.125);
    EXPECT_TRUE(s->trailFaded);
    std::vector<const CTrailPoint*> pts = Trail(*s);
    ASSERT_GE(pts.size(), 1u);
    for (const CTrailPoint* p : pts)
        EXPECT_EQ(p->alpha, 0.0);
    // Expired points leave from the old end one per frame; the last two stay.
    for (int f = 0; f < 200; ++f)
        s->Update(0.125);
    EXPECT_EQ(Trail(*s).size(), 2u);
}

TEST_F(SparkTest, StationarySparkKeepsFiniteEdges)
{
    // A point laid on top of the previous one reuses its normal.
    auto s = NewSpark();
    s->StartArc(0, 0, 500, 0, 0xFFFFFF);
    // Both must be 0, as acceleration alone would move the spark on the next Update. The trail
    // then has its starting point and the one at the head in the same place, where normalizing
    // their difference would divide by zero.
    s->speed = s->acceleration = 0;
    for (int f = 0; f < 4; ++f)
        s->Update(0.125);
    std::vector<const CTrailPoint*> pts = Trail(*s);
    ASSERT_EQ(pts.size(), 2u);
    for (const CTrailPoint* p : pts) {
        EXPECT_TRUE(std::isfinite(p->nx) && std::isfinite(p->ny));
        EXPECT_TRUE(std::isfinite(p->leftX) && std::isfinite(p->leftY));
    }
}

TEST_F(SparkTest, SharpTurnThatCannotBeSubdividedEnds)
{
    // A wide arc with a loop so tight that a thousandth of the path still
    // turns by more than 60 degrees: the ribbon gives up there instead of
    // splitting the same span for ever.
    auto s = NewSpark();
    s->StartArc(-2194, 2085, 910, 1732, 0xFFFFFF);
    s->X1 = 1583;
    s->Y1 = -1470;
    s->X2 = -27;
    s->Y2 = -303;
    double len = 0, px = s->X0, py = s->Y0;
    for (int i = 1; i <= 20; ++i) {
        double qx, qy;
        s->CurvePoint(i / 20.0, &qx, &qy);
        len += std::hypot(qx - px, qy - py);
        px = qx;
        py = qy;
    }
    // The start measured the old curve. After the control points are replaced, the length has to
    // be recomputed with the same twenty chords, or distance and position would no longer match.
    s->length = len;
    int frames = 0;
    // This limit only covers a spark that fails to arrive. Splitting without end would happen
    // inside a single Update, and the test would then hang.
    while (!s->arrived && frames < 2000) {
        s->Update(0.125);
        ++frames;
    }
    EXPECT_TRUE(s->arrived);
    EXPECT_LE(s->trail.count, 512u);
}

TEST(SparkDraw, RibbonQuadsFadeAtBothEndsAndWithTheFirstPixels)
{
    ResourceTestEngine engine;
    CParticleDesc desc = EmitterDesc(); // no texture: only the ribbon draws
    CFlyingSpark s;
    s.emitter = std::make_unique<CParticleSystem>();
    s.emitter->SetDesc(&desc);
    // The top byte of the colour is not used as alpha: the quads have 123456 in their lower bytes
    // and an alpha worked out from the trail.
    s.StartArc(0, 300, 1000, 300, 0xAB123456);
    s.speed = 100;
    s.acceleration = 0;
    for (int f = 0; f < 3; ++f)
        s.Update(0.125); // 37.5 pixels: still fading in

    s.Render(1.0);
    // Each quad spans two neighbouring points, so there is one fewer than there are points.
    ASSERT_EQ(engine.quads.size(), s.trail.count - 1);
    uint16_t ia = s.trail.First();
    for (const engineQuad& q : engine.quads) {
        uint16_t ib = s.trail.Next(ia);
        const CTrailPoint& A = s.trail[ia];
        const CTrailPoint& B = s.trail[ib];
        EXPECT_EQ(q.tex, 0u);
        EXPECT_EQ(q.blend, 2);
        // The corners run round the quad: left edge of the older point, left and right of the
        // newer one, then right of the older. Any other order would twist the quad.
        EXPECT_EQ(q.v[0].x, float(A.leftX));
        EXPECT_EQ(q.v[1].y, float(B.leftY));
        EXPECT_EQ(q.v[2].x, float(B.rightX));
        EXPECT_EQ(q.v[3].y, float(A.rightY));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q.v[i].col & 0xFFFFFFu, 0x123456u);
        ia = ib;
    }
    // The oldest point lies at the path's start and the newest at the head:
    // both transparent. A point clear of both ends has its own alpha.
    EXPECT_EQ(engine.quads.front().v[0].col >> 24, 0u);
    EXPECT_EQ(engine.quads.back().v[1].col >> 24, 0u);

    // Dropping the quads of the first Render lets the loop below walk quads and trail points side
    // by side from the oldest.
    engine.quads.clear();
    s.speed = 400;
    for (int f = 0; f < 2; ++f)
        s.Update(0.125); // 137.5 pixels: the spark is fully visible
    s.Render(1.0);
    bool sawPlain = false;
    ia = s.trail.First();
    for (const engineQuad& q : engine.quads) {
        const CTrailPoint& A = s.trail[ia];
        // The ribbon fades within 0.05 of either end in terms of t, so a point can pass this test
        // only when the spark itself is at 0.1 or further. sawPlain makes sure that at least one
        // did.
        if (A.t >= 0.05 && s.t - A.t >= 0.05) {
            sawPlain = true;
            EXPECT_EQ(q.v[0].col >> 24, uint32_t(std::lround(A.alpha * 255))) << "t " << A.t;
        }
        ia = s.trail.Next(ia);
    }
    EXPECT_TRUE(sawPlain);
}

TEST(SparkDraw, FadedRibbonDrawsOnlyTransparentQuads)
{
    ResourceTestEngine engine;
    CParticleDesc desc = EmitterDesc();
    CFlyingSpark s;
    s.emitter = std::make_unique<CParticleSystem>();
    s.emitter->SetDesc(&desc);
    s.StartSlowArc(0, 0, 120, 0, 0xFFFFFF);
    while (!s.arrived)
        s.Update(0.125);
    // Twelve steps are 1.5 seconds, past the 1.3 second life of the last point.
    for (int f = 0; f < 12; ++f)
        s.Update(0.125);
    ASSERT_TRUE(s.trailFaded);
    s.Render(1.0);
    // A faded ribbon is still submitted for drawing with alpha 0. Without this check, an empty
    // list would pass the loop below unnoticed.
    ASSERT_FALSE(engine.quads.empty());
    for (const engineQuad& q : engine.quads)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(q.v[i].col >> 24, 0u);
}
