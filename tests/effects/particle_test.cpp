/*
 * Checks reading a particle description from text and the life of the particles made from it. Fire
 * starts the emitter, and each Update first ages the live particles and then emits new ones,
 * carrying the fraction of a particle over to the next frame. Stop ends emission, and the system
 * counts as finished once its last particle is gone. Frame times are mostly eighths of a second,
 * which floats hold exactly, so many results can be compared without a tolerance. Where random
 * draws matter, the tests seed the engine again and replay them in the same order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "effects/particle_system.h"
#include "effects_fixture.h"
#include "support/test_support.h"

namespace {

// A plain description: one particle per eighth of a second at the emitter,
// living long, not moving, no jitter.
CParticleDesc Plain()
{
    CParticleDesc d;
    d.Lifetime = -1;
    // 8 a second over a frame of 0.125 s gives exactly one particle, and the life of 100 s
    // outlasts the test runs, so the live count equals the number emitted.
    d.nEmission = 8;
    d.ParticleLifeMin = d.ParticleLifeMax = 100;
    d.SizeStart = d.SizeEnd = 1;
    d.ColorStartR = d.ColorStartG = d.ColorStartB = d.ColorStartA = 1;
    d.ColorEndR = d.ColorEndG = d.ColorEndB = d.ColorEndA = 1;
    return d;
}

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = env.CreateEngine();
        ASSERT_NE(engine, nullptr);
        engine->Random_Seed(4242);
    }

    // Walks the pool's list from First to End, which visits the oldest particle first. The
    // pointers lead into the pool itself, so they show later changes and must not outlive the
    // system.
    std::vector<const CParticle*> Live(const CParticleSystem& ps)
    {
        std::vector<const CParticle*> out;
        for (uint16_t i = ps.pool.First(); i != ps.pool.End(); i = ps.pool.Next(i))
            out.push_back(&ps.pool[i]);
        return out;
    }

    HeadlessEnv env;
    Engine* engine = nullptr;
};

} // namespace

TEST(ParticleDesc, ParsesEveryAttribute)
{
    CParticleDesc d;
    std::string text = Fixture("sparkle.psi");
    ASSERT_TRUE(d.Parse(text.data(), text.size()));
    EXPECT_EQ(d.Lifetime, 2.0f);
    EXPECT_EQ(d.ParticleLifeMax, 1.25f);
    EXPECT_EQ(d.Spread, 6.2831853f);
    EXPECT_EQ(d.SpeedMax, 120.5f);
    EXPECT_EQ(d.InitialDistMin, 1.5f);
    EXPECT_EQ(d.FadeOut, 0.25f);
    EXPECT_EQ(d.OriginYAmplitude, 6.0f);
    EXPECT_EQ(d.SizeEnd, 0.25f);
    EXPECT_EQ(d.AlphaVar, 0.2f);
    EXPECT_EQ(d.dtDivider, 2.0f);
    EXPECT_EQ(d.PositionX, 683.0f);
    EXPECT_EQ(d.ColorStartG, 0.875f);
    EXPECT_EQ(d.ColorEndA, 0.0f);
    EXPECT_EQ(d.BlendMode, 5);
    EXPECT_EQ(d.ParticleHotX, 16);
    EXPECT_EQ(d.ParticleHeight, 16);
    EXPECT_EQ(d.nEmission, 40);
    EXPECT_EQ(d.bRelative, 1);
    EXPECT_EQ(d.bRandomAngle, 1);
    EXPECT_EQ(d.textureName, "particles\\star.png");
    EXPECT_EQ(d.texture, nullptr) << "parsing alone looks up no texture";
}

TEST(ParticleDesc, OptionalAttributesTakeTheirDefaults)
{
    struct Case {
        const char* attr;
        const char* value; // null: removed
        // A pointer to a member lets one loop check different fields.
        float CParticleDesc::*field;
        float expected;
    } cases[] = {
        { "OriginXAmplitude", nullptr, &CParticleDesc::OriginXAmplitude, 2.0f },
        { "OriginYAmplitude", "wide", &CParticleDesc::OriginYAmplitude, 2.0f },
        { "InitialDistMax", nullptr, &CParticleDesc::InitialDistMax, 0.0f },
        { "FadeIn", nullptr, &CParticleDesc::FadeIn, 0.0f },
        { "dtDivider", nullptr, &CParticleDesc::dtDivider, 1.0f },
        { "PositionX", nullptr, &CParticleDesc::PositionX, -10000.0f },
        { "PositionY", "", &CParticleDesc::PositionY, -10000.0f },
    };
    for (const Case& c : cases) {
        std::string text = WithAttr(Fixture("sparkle.psi"), c.attr, c.value);
        CParticleDesc d;
        // A value that is no default, so a field left untouched by Parse cannot pass for one that
        // was given its default.
        d.*c.field = 77.0f;
        ASSERT_TRUE(d.Parse(text.data(), text.size())) << c.attr;
        EXPECT_EQ(d.*c.field, c.expected) << c.attr;
    }

    // Ints are all optional and read 0 when missing or not numbers.
    std::string text = WithAttr(WithAttr(Fixture("sparkle.psi"), "nEmission", nullptr), "BlendMode", "additive");
    CParticleDesc d;
    d.nEmission = d.BlendMode = 9;
    ASSERT_TRUE(d.Parse(text.data(), text.size()));
    EXPECT_EQ(d.nEmission, 0);
    EXPECT_EQ(d.BlendMode, 0);
}

TEST(ParticleDesc, RequiredAttributesAndStructure)
{
    const char* required[] = { "Lifetime", "SpeedMin", "TangentialAccelMax", "SizeVar", "AlphaVar", "ColorEndA", "Tex" };
    for (const char* attr : required) {
        std::string text = WithAttr(Fixture("sparkle.psi"), attr, nullptr);
        CParticleDesc d;
        EXPECT_FALSE(d.Parse(text.data(), text.size())) << attr << " missing";
        text = WithAttr(Fixture("sparkle.psi"), attr, "x");
        // Any text is an acceptable texture name, so Tex can fail only by being absent.
        if (std::string(attr) != "Tex") {
            EXPECT_FALSE(d.Parse(text.data(), text.size())) << attr << " not a number";
        }
    }
    // The fields read before the missing one keep their values.
    std::string text = WithAttr(Fixture("sparkle.psi"), "SpeedMin", nullptr);
    CParticleDesc d;
    EXPECT_FALSE(d.Parse(text.data(), text.size()));
    EXPECT_EQ(d.Spread, 6.2831853f);
    // SpeedMax comes after SpeedMin in the reading order, so it still holds its initial 0. A
    // failed Parse therefore leaves a partly filled description.
    EXPECT_EQ(d.SpeedMax, 0.0f);

    // No text, a tag that never closes, the wrong root element, and text that is no XML.
    const std::string broken[] = { "", "<ps Lifetime=\"1\"", "<other Lifetime=\"1\"/>", "not xml at all" };
    for (const std::string& b : broken) {
        CParticleDesc e;
        EXPECT_FALSE(e.Parse(b.data(), b.size())) << b;
    }
}

TEST_F(ParticleTest, EmissionCounts)
{
    struct Case {
        const char* name;
        float lifetime;
        int nEmission;
        int frames;
        int expected;
        // Apart from counting time, age carries two marker values: one for an emitter that has
        // stopped and one for an emitter that never will.
        float ageAfter;
    } cases[] = {
        { "lifetime 2 at 10 a second", 2.0f, 10, 40, 20, CParticleSystem::kStopped },
        { "endless", -1.0f, 10, 80, 100, CParticleSystem::kEndless },
        { "short last frame", 0.3f, 80, 10, 24, CParticleSystem::kStopped },
    };
    for (const Case& c : cases) {
        CParticleDesc d = Plain();
        d.Lifetime = c.lifetime;
        d.nEmission = c.nEmission;
        CParticleSystem ps;
        ps.SetDesc(&d);
        ps.Fire();
        for (int f = 0; f < c.frames; ++f)
            ps.Update(0.125f);
        EXPECT_EQ(ps.liveCount, c.expected) << c.name;
        EXPECT_EQ(int(ps.pool.count), c.expected) << c.name;
        EXPECT_EQ(ps.age, c.ageAfter) << c.name;
    }
}

TEST_F(ParticleTest, FractionCarriesFromFrameToFrame)
{
    CParticleDesc d = Plain();
    d.nEmission = 3;
    CParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    // 3 a second at 1/8 s: 0.375, 0.75, 1.125, 0.5, 0.875, 1.25, 0.625, 1.0.
    const int expected[] = { 0, 0, 1, 0, 0, 1, 0, 1 };
    int before = 0;
    for (int f = 0; f < 8; ++f) {
        ps.Update(0.125f);
        EXPECT_EQ(ps.liveCount - before, expected[f]) << "frame " << f;
        before = ps.liveCount;
    }
    // 3 a second over one full second is exactly 3 particles, so nothing is left over.
    EXPECT_EQ(ps.emissionResidue, 0.0f);
}

TEST_F(ParticleTest, AtMost1500LiveParticles)
{
    CParticleDesc d = Plain();
    d.nEmission = 10001; // 1250.125 a frame
    CParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    ps.Update(0.125f);
    // 1250.125 leaves a fraction of 0.125. The next frame asks for 1250.25, of which 250 still
    // fit, and just the 0.25 is kept. Carrying the other 1000 over would cause a burst as soon as
    // room appeared.
    EXPECT_EQ(ps.liveCount, 1250);
    ps.Update(0.125f);
    EXPECT_EQ(ps.liveCount, 1500);
    EXPECT_EQ(ps.emissionResidue, 0.25f) << "the dropped particles are not carried over";
    ps.Update(0.125f);
    EXPECT_EQ(ps.liveCount, 1500);
    EXPECT_EQ(ps.pool.count, 1500u);
}

TEST_F(ParticleTest, NewParticleTakesItsDrawsInOrder)
{
    // Nearly all ranges have different ends, so a draw taken out of order or from the wrong range
    // shows up in some field.
    CParticleDesc d = Plain();
    d.ParticleLifeMin = 1;
    d.ParticleLifeMax = 3;
    d.OriginXAmplitude = 4;
    d.OriginYAmplitude = 6;
    d.Direction = 0.5f;
    d.Spread = 1;
    d.InitialDistMin = 2;
    d.InitialDistMax = 5;
    d.SpeedMin = 10;
    d.SpeedMax = 20;
    d.GravityMin = 1;
    d.GravityMax = 2;
    d.RadialAccelMin = 3;
    d.RadialAccelMax = 4;
    d.TangentialAccelMin = 5;
    d.TangentialAccelMax = 6;
    d.SizeStart = 1;
    d.SizeEnd = 3;
    d.SizeVar = 0.5f;
    d.SpinStart = 2;
    d.SpinEnd = 4;
    d.SpinVar = 1;
    d.ColorStartR = 0.25f;
    d.ColorEndR = 0.75f;
    d.ColorVar = 1;
    d.ColorStartA = 0.5f;
    d.ColorEndA = 1;
    d.AlphaVar = 1;

    for (int randomAngle : { 0, 1 }) {
        d.bRandomAngle = randomAngle;
        engine->Random_Seed(777);
        CParticleSystem ps;
        ps.SetDesc(&d);
        ps.FireAt(100, 200);
        // Must be set before the update, because a particle takes the fade into its alpha when it
        // is born.
        ps.fade = 0.5;
        ps.Update(0.125f);
        ASSERT_EQ(ps.liveCount, 1);
        // Taken straight after the emission, before the generator is seeded again. Matching it
        // later proves that the number of draws is right as well as their values.
        float next = engine->Random_Float(0, 1);
        const CParticle& p = ps.pool[ps.pool.First()];

        engine->Random_Seed(777);
        auto R = [&](float a, float b) { return engine->Random_Float(a, b); };
        float life = R(1, 3);
        // Picks a place between the emitter's previous and current location. It is drawn even when
        // both are the same, so the replay has to consume it too.
        float u = R(0, 1);
        (void)u; // the emitter did not move
        float x = 100 + R(-4, 4);
        float y = 200 + R(-6, 6);
        // Direction 0 points up, hence the quarter turn taken off. The spread is centred on the
        // direction: with spread 1 the launch angle varies by half a radian either way.
        float launch = 0.5f - 1.5707964f + R(0, 1) - 0.5f;
        float dist = R(2, 5);
        // The initial distance is measured along the launch direction, so the particle starts out
        // on its own line of flight.
        x += std::cos(launch) * dist;
        y += std::sin(launch) * dist;
        float speed = R(10, 20);
        float gravity = R(1, 2);
        float radial = R(3, 4);
        float tangential = R(5, 6);
        // The variation widens the range from the start value towards the end value: 1 + (3 - 1) *
        // 0.5 = 2 is the upper limit.
        float size = R(1, 2);
        float spin = R(2, 4);
        // The one draw that depends on the description. Without random angles it is skipped, and
        // all later draws move up by one.
        float angle = randomAngle ? R(-3.1415927f, 3.1415927f) : 0.0f;
        float r = R(0.25f, 0.75f);
        // A range without width still uses up a draw.
        float g = R(1, 1);
        float b = R(1, 1);
        float a = float(R(0.5f, 1.0f) * 0.5);
        EXPECT_EQ(next, R(0, 1)) << "draws consumed with random angle " << randomAngle;

        EXPECT_EQ(p.terminalAge, life);
        EXPECT_FLOAT_EQ(p.x, x);
        EXPECT_FLOAT_EQ(p.y, y);
        EXPECT_FLOAT_EQ(p.vx, std::cos(launch) * speed);
        EXPECT_FLOAT_EQ(p.vy, std::sin(launch) * speed);
        EXPECT_EQ(p.gravity, gravity);
        EXPECT_EQ(p.radialAccel, radial);
        EXPECT_EQ(p.tangentialAccel, tangential);
        EXPECT_EQ(p.size, size);
        EXPECT_EQ(p.spin, spin);
        EXPECT_EQ(p.angle, angle);
        EXPECT_EQ(p.r, r);
        EXPECT_EQ(p.g, g);
        EXPECT_EQ(p.b, b);
        EXPECT_EQ(p.a, a);
        // The rates are set so that each value arrives at its end value when the life runs out,
        // whatever start was drawn.
        EXPECT_FLOAT_EQ(p.sizeDelta, (3 - size) / life);
        EXPECT_FLOAT_EQ(p.spinDelta, (4 - spin) / life);
        EXPECT_FLOAT_EQ(p.dr, (0.75f - r) / life);
        // The end alpha is scaled by the fade as well, or the particle would drift back towards
        // its unfaded alpha.
        EXPECT_FLOAT_EQ(p.da, float((1 * 0.5 - a) / life));
        EXPECT_EQ(p.age, 0.0f) << "a new particle is first aged in the next frame";
    }
}

TEST_F(ParticleTest, FadeInAndFadeOutPhases)
{
    CParticleDesc d = Plain();
    d.ParticleLifeMin = d.ParticleLifeMax = 2;
    d.FadeIn = 0.5f;
    d.FadeOut = 0.5f;
    d.ColorStartA = 1;
    d.ColorEndA = 0.5f;
    CParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    ps.Update(0.125f);
    // Leaves a single particle to follow; later updates age it without adding others.
    ps.Stop(false);
    ASSERT_EQ(ps.liveCount, 1);
    const CParticle& p = ps.pool[ps.pool.First()];
    EXPECT_EQ(p.a, 0.0f) << "invisible at birth";

    // Age after each frame and the expected alpha.
    struct Step {
        // With a life of 2 s the alpha rises until 0.5 s, drifts until 1.5 s and falls from there.
        // At 0.125 s it is 1 * 0.125 / 0.5 = 0.25; at 1.875 s it is 0.5 * 0.125 / 0.5 = 0.125.
        float age, alpha;
    } steps[] = {
        { 0.125f, 0.25f }, { 0.25f, 0.5f }, { 0.375f, 0.75f },
        { 0.5f, 1.0f },      // the middle phase starts at the start alpha
        { 1.0f, 0.75f },     // halfway from 1 to 0.5 over the middle second
        { 1.5f, 0.5f },
        { 1.625f, 0.375f },  // min(0.5 drifting, 0.5 * 0.375 / 0.5)
        { 1.875f, 0.125f },
    };
    float age = 0;
    // Higher than any alpha, so the first comparison cannot fail.
    float last = 2;
    for (const Step& s : steps) {
        while (age < s.age) {
            ps.Update(0.125f);
            age += 0.125f;
        }
        ASSERT_EQ(ps.liveCount, 1);
        EXPECT_EQ(p.age, s.age);
        EXPECT_FLOAT_EQ(p.a, s.alpha) << "age " << s.age;
        if (s.age > 1.5f) {
            EXPECT_LE(p.a, last) << "never rises while fading out";
        }
        last = p.a;
    }
    // Brings the age to exactly 2 s, which is already the end of the life.
    ps.Update(0.125f);
    EXPECT_EQ(ps.liveCount, 0);
    EXPECT_TRUE(ps.IsFinished());
}

TEST_F(ParticleTest, FadeFactorScalesNewParticlesAndPhases)
{
    CParticleDesc d = Plain();
    d.FadeIn = 1;
    CParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    ps.fade = 0.5;
    ps.Update(0.125f);
    ps.Stop(false);
    ps.Update(0.5f);
    // Half of the one second fade-in is over, so the start alpha 1 stands at 0.5, and the fade
    // factor halves that again.
    EXPECT_FLOAT_EQ(ps.pool[ps.pool.First()].a, 0.25f);

    CParticleDesc plain = Plain();
    CParticleSystem other;
    other.SetDesc(&plain);
    other.Fire();
    other.fade = 0.25;
    other.Update(0.125f);
    // Without a fade-in phase the factor shows in the alpha from birth.
    EXPECT_FLOAT_EQ(other.pool[other.pool.First()].a, 0.25f);
}

TEST_F(ParticleTest, DtDividerSlowsTimeAndZeroOrLessCountsAsOne)
{
    struct Case {
        float divider;
        float expectedX; // after 1 s of frames at 100 pixels per second
    } cases[] = { { 2.0f, 50.0f }, { 1.0f, 100.0f }, { 0.0f, 100.0f }, { -3.0f, 100.0f } };
    for (const Case& c : cases) {
        CParticleDesc d = Plain();
        d.dtDivider = c.divider;
        // Direction counts from straight up, so a quarter turn cancels the one taken off at launch
        // and gives the angle 0.
        d.Direction = 1.5707964f; // to the right
        d.SpeedMin = d.SpeedMax = 100;
        d.OriginXAmplitude = d.OriginYAmplitude = 0;
        d.ParticleLifeMin = d.ParticleLifeMax = 1;
        CParticleSystem ps;
        ps.SetDesc(&d);
        ps.Fire();
        // One particle in the first (divided) frame, then no more.
        ps.Update(c.divider == 2.0f ? 0.25f : 0.125f);
        // The first frame is 0.25 s for divider 2, since 0.25 / 2 = 0.125 s is what it takes to
        // emit one particle at 8 a second.
        ps.Stop(false);
        ASSERT_EQ(ps.liveCount, 1) << c.divider;
        const CParticle& p = ps.pool[ps.pool.First()];
        for (int f = 0; f < 7; ++f)
            ps.Update(0.125f);
        // Seven frames of 0.125 s are 0.875 s, which makes 87.5 pixels, or 43.75 with divider 2.
        EXPECT_NEAR(p.x, c.expectedX * 0.875f, 1e-3) << "divider " << c.divider;
        ps.Update(0.125f);
        // The eighth frame completes the life of 1 s. With divider 2 just half a second has passed
        // for the particle, so it lives on.
        EXPECT_EQ(ps.liveCount, c.divider == 2.0f ? 1 : 0) << "divider " << c.divider;
    }
}

TEST_F(ParticleTest, MoveToWithAndWithoutCarryingParticles)
{
    CParticleDesc d = Plain();
    // No jitter around the emitter, so the particles' positions show its path alone.
    d.OriginXAmplitude = d.OriginYAmplitude = 0;
    d.nEmission = 80;
    CParticleSystem ps;
    ps.SetDesc(&d);
    ps.FireAt(10, 20);
    ps.Update(0.125f);
    ASSERT_EQ(ps.liveCount, 10);
    // Copies, because pointers into the pool would show the moved positions and leave nothing to
    // compare with.
    std::vector<CParticle> before;
    for (const CParticle* p : Live(ps))
        before.push_back(*p);

    ps.MoveTo(110, 70, true);
    std::vector<const CParticle*> moved = Live(ps);
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i]->x, before[i].x + 100);
        EXPECT_EQ(moved[i]->y, before[i].y + 50);
    }
    // Carrying moves the previous location along too. Otherwise the next frame would spread new
    // particles along the jump.
    EXPECT_EQ(ps.previousLocation.x, 110.0f);
    EXPECT_EQ(ps.location.y, 70.0f);

    // Without carrying: the old ones stay, the new ones lie along the way.
    ps.MoveTo(210, 70, false);
    ps.Update(0.125f);
    std::vector<const CParticle*> all = Live(ps);
    // New particles follow the old ones in the pool's order, so entries 10 to 19 are those emitted
    // on the way.
    ASSERT_EQ(all.size(), 20u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(all[i]->x, moved[i]->x);
    float lo = 1e9f, hi = -1e9f;
    for (size_t i = 10; i < 20; ++i) {
        EXPECT_EQ(all[i]->y, 70.0f);
        lo = std::min(lo, all[i]->x);
        hi = std::max(hi, all[i]->x);
    }
    // Each new particle picks its own place between the previous location at 110 and the current
    // one at 210, which leaves no gap when an emitter moves fast.
    EXPECT_GE(lo, 110.0f);
    EXPECT_LE(hi, 210.0f);
    EXPECT_GT(hi - lo, 20.0f) << "spread along the path";

    // A stopped emitter jumps.
    ps.Stop(false);
    ps.MoveTo(500, 500, false);
    // With no emission there is no path to fill, so a later Fire does not leave a trail from the
    // old place.
    EXPECT_EQ(ps.previousLocation.x, 500.0f);
    EXPECT_EQ(ps.location.x, 500.0f);
}

TEST_F(ParticleTest, StopAndFinished)
{
    CParticleDesc d = Plain();
    d.ParticleLifeMin = d.ParticleLifeMax = 0.5f;
    CParticleSystem ps;
    ps.SetDesc(&d);
    EXPECT_TRUE(ps.IsFinished()) << "a new system is stopped";
    ps.Fire();
    EXPECT_FALSE(ps.IsFinished());
    // The two updates give one particle each, born a frame apart, so their ends also lie a frame
    // apart.
    ps.Update(0.125f);
    ps.Update(0.125f);
    ps.Stop(false);
    EXPECT_FALSE(ps.IsFinished()) << "live particles run out their lives";
    ps.Update(0.25f);
    EXPECT_FALSE(ps.IsFinished());
    ps.Update(0.125f);
    // The older particle has reached 0.125 + 0.25 + 0.125 = 0.5 s and is gone; the younger stands
    // at 0.375 s.
    EXPECT_EQ(ps.liveCount, 1);
    ps.Update(0.125f);
    EXPECT_TRUE(ps.IsFinished());

    // A finished system can be fired again.
    ps.Fire();
    ps.Update(0.125f);
    ASSERT_GT(ps.liveCount, 0);
    // Passing true drops the live particles at once, so the system is finished without another
    // update.
    ps.Stop(true);
    EXPECT_TRUE(ps.IsFinished());
    EXPECT_EQ(ps.pool.First(), ps.pool.End());
}

TEST_F(ParticleTest, FireEndlessOnlyForExactlyMinusOne)
{
    CParticleDesc d = Plain();
    CParticleSystem ps;
    ps.SetDesc(&d);
    // Changing the description after SetDesc works because Fire reads it through the kept pointer.
    d.Lifetime = -1;
    ps.Fire();
    EXPECT_EQ(ps.age, CParticleSystem::kEndless);
    // Any other negative value is an ordinary lifetime: it counts from 0 and is over in the first
    // update.
    d.Lifetime = -0.5f;
    ps.Fire();
    EXPECT_EQ(ps.age, 0.0f);
    ps.Update(0.125f);
    EXPECT_EQ(ps.age, CParticleSystem::kStopped) << "a negative lifetime ends at once";
}

TEST_F(ParticleTest, NullDescriptionIsInert)
{
    CParticleSystem ps;
    // Setting no description is accepted as a success. The valid flag is what tells the system
    // that there is nothing to emit.
    EXPECT_TRUE(ps.SetDesc(nullptr));
    EXPECT_FALSE(ps.valid);
    ps.Fire();
    ps.Update(0.125f);
    EXPECT_TRUE(ps.IsFinished());
    float x = 1, y = 1;
    EXPECT_FALSE(ps.GetDescPosition(&x, &y));
}

TEST_F(ParticleTest, DescPosition)
{
    struct Case {
        float px, py;
        bool found;
    } cases[] = { { 683, 384, true }, { -10000, 384, false }, { 683, -1000, false }, { -999, -999, true } };
    for (const Case& c : cases) {
        CParticleDesc d = Plain();
        d.PositionX = c.px;
        d.PositionY = c.py;
        CParticleSystem ps;
        ps.SetDesc(&d);
        float x = 0, y = 0;
        EXPECT_EQ(ps.GetDescPosition(&x, &y), c.found) << c.px << "," << c.py;
        if (c.found) {
            EXPECT_EQ(x, c.px);
            EXPECT_EQ(y, c.py);
        }
    }
}

TEST(ParticleDesc, HostileNumbersFailOrTakeTheirDefaultsWithALogLine)
{
    // Hostile texts for a required float fail the load; for an optional
    // float or an int they give the default. Each costs one log line.
    const char* hostile[] = { "nan", "inf", "-inf", "1e300", "-1e300", "12abc", "" };
    for (const char* v : hostile) {
        struct Case {
            const char* attr;
            bool loads;
            // Left empty for the cases that must fail to load, where no default is expected.
            std::function<bool(const CParticleDesc&)> check;
        } cases[] = {
            { "Lifetime", false, nullptr },
            { "ParticleLifeMin", false, nullptr },
            { "ColorStartA", false, nullptr },
            { "dtDivider", true, [](const CParticleDesc& d) { return d.dtDivider == 1.0f; } },
            { "OriginXAmplitude", true, [](const CParticleDesc& d) { return d.OriginXAmplitude == 2.0f; } },
            { "PositionY", true, [](const CParticleDesc& d) { return d.PositionY == -10000.0f; } },
            { "nEmission", true, [](const CParticleDesc& d) { return d.nEmission == 0; } },
            { "ParticleWidth", true, [](const CParticleDesc& d) { return d.ParticleWidth == 0; } },
        };
        for (const Case& c : cases) {
            // A new capture for each case, so that the count below covers a single Parse call.
            LogCapture capture;
            std::string text = WithAttr(Fixture("sparkle.psi"), c.attr, v);
            CParticleDesc d;
            EXPECT_EQ(d.Parse(text.data(), text.size(), "sparkle.psi"), c.loads) << c.attr << "=\"" << v << '"';
            if (c.check) {
                EXPECT_TRUE(c.check(d)) << c.attr << "=\"" << v << '"';
            }
            // The name handed to Parse appears in the log line together with the line and the
            // attribute, which lets the faulty value be found in its file.
            EXPECT_EQ(capture.Count(std::string("sparkle.psi:1: <ps ") + c.attr + "=\""), 1u) << c.attr << "=\"" << v << '"';
        }
    }
    // Integers beyond what their use can take are refused as well.
    for (const char* v : { "2147483647", "-2147483648", "99999999999" }) {
        LogCapture capture;
        std::string text = WithAttr(WithAttr(Fixture("sparkle.psi"), "nEmission", v), "ParticleHotX", v);
        CParticleDesc d;
        ASSERT_TRUE(d.Parse(text.data(), text.size()));
        EXPECT_EQ(d.nEmission, 0) << v;
        EXPECT_EQ(d.ParticleHotX, 0) << v;
        // One line for each of the two attributes.
        EXPECT_EQ(capture.lines.size(), 2u) << v;
    }
}

TEST_F(ParticleTest, EmissionCountsAreHeldBeforeTheyBecomeCounts)
{
    // Rates and dividers that the reader lets through, or code sets, still
    // overflow an int when multiplied out; the count is held at the pool.
    struct Case {
        const char* name;
        int nEmission;
        float dtDivider;
        float lifetime;
        // A divider of 1e-30 stretches one second to 1e30, so 1000 a second asks for about 1e33
        // particles. Converting such a float to an int is undefined, so the limit has to be
        // applied while the count is still a float.
        int expected; // live particles after one frame of 1 s
    } cases[] = {
        { "rate INT_MAX", INT_MAX, 1.0f, -1.0f, CParticleSystem::kMaxParticles },
        { "tiny divider", 1000, 1e-30f, -1.0f, CParticleSystem::kMaxParticles },
        { "NaN lifetime", 8, 1.0f, std::nanf(""), 0 },
        { "negative rate", -1000, 1.0f, -1.0f, 0 },
    };
    for (const Case& c : cases) {
        CParticleDesc d = Plain();
        d.nEmission = c.nEmission;
        d.dtDivider = c.dtDivider;
        d.Lifetime = c.lifetime;
        // Short enough that even one frame of 1 s clears the pool, which makes room for the second
        // round.
        d.ParticleLifeMin = d.ParticleLifeMax = 1e-3f; // every particle dies in the next frame
        CParticleSystem ps;
        ps.SetDesc(&d);
        ps.Fire();
        ps.Update(1.0f);
        EXPECT_EQ(ps.liveCount, c.expected) << c.name;
        EXPECT_TRUE(std::isfinite(ps.emissionResidue)) << c.name;
        // An excess kept in the residue would add to the following frames, and a NaN there would
        // spoil every later sum.
        EXPECT_LT(std::fabs(ps.emissionResidue), 1.0f) << c.name << ": only the fraction carries over";
        // The emitter is not dead: once its particles have died it emits again.
        ps.Update(1.0f);
        // The full count appears again, which shows that old particles are removed before new ones
        // are emitted within the same update.
        EXPECT_EQ(ps.liveCount, c.expected) << c.name << ", second frame";
    }
}
