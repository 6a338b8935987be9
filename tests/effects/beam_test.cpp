/*
 * Checks beam particles from their text description to the quads they draw. One group of tests
 * parses fixture descriptions, whole or with an attribute removed or spoiled. Another sets a
 * description on a system, fires it and steps it by hand, then reads the live beams straight from
 * the pool. The drawing tests skip emission: they put beams into the pool themselves and inspect
 * the quads a recording engine collected. Steps are mostly 1/8 s, which a float holds exactly, so
 * ages and emission counts come out without rounding.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "effects/beam_particle_system.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"
#include "effects_fixture.h"
#include "support/test_support.h"

namespace {

// Beams of a fixed shape: life 2, pointing right, no growth or turning.
CBeamParticleDesc Plain()
{
    // Each minimum equals its maximum, so the random draws cannot change the values and a test can
    // state exact results. A test that wants variation widens only the range it is about.
    CBeamParticleDesc d;
    // A negative lifetime makes the system emit until it is stopped; Fire then leaves its age at
    // kEndless.
    d.Lifetime = -1;
    // Eight beams a second at a step of 1/8 s gives exactly one beam per Update, which OneBeam
    // relies on.
    d.nEmission = 8;
    d.ParticleLifeMin = d.ParticleLifeMax = 2;
    d.BeamWidthMin = d.BeamWidthMax = 10;
    d.BeamLengthMin = d.BeamLengthMax = 60;
    d.SpawnRadiusMin = d.SpawnRadiusMax = 5;
    d.BeamEndWidenMin = d.BeamEndWidenMax = 2;
    d.BeamLScaleMin = d.BeamLScaleMax = 1;
    d.BeamWScaleMin = d.BeamWScaleMax = 1;
    d.ColorStartR = d.ColorStartG = d.ColorStartB = d.ColorStartA = 1;
    d.ColorEndR = d.ColorEndG = d.ColorEndB = d.ColorEndA = 1;
    return d;
}

// Steps beams on a headless engine. SetUp seeds the generator, so a test's draws repeat from run
// to run, and a test that replays the draws seeds again itself.
class BeamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = env.CreateEngine();
        ASSERT_NE(engine, nullptr);
        engine->Random_Seed(31337);
    }

    // One beam emitted in the first frame of 1/8 s; no more after it.
    const CBeam& OneBeam(CBeamParticleSystem& ps, CBeamParticleDesc& d)
    {
        // The order matters: Fire starts the emission, the single Update emits 8 * 0.125 = 1 beam,
        // and Stop(false) ends the emission but keeps that beam. Without the stop, later updates
        // would add beams and the live count would no longer speak for this one alone.
        ps.SetDesc(&d);
        ps.Fire();
        ps.Update(0.125f);
        ps.Stop(false);
        // An EXPECT, since gtest's ASSERT macros can only be used in functions that return void.
        EXPECT_EQ(ps.liveCount, 1);
        // The reference points into the system's own pool, so callers see the beam change with
        // each Update. They must keep ps alive and not read the beam once it has died.
        return ps.pool[ps.pool.First()];
    }

    HeadlessEnv env;
    Engine* engine = nullptr;
};

} // namespace

TEST(BeamDesc, ParsesTheFixture)
{
    CBeamParticleDesc d;
    std::string text = Fixture("ray.psb");
    ASSERT_TRUE(d.Parse(text.data(), text.size()));
    EXPECT_EQ(d.Tx, 100.0f);
    EXPECT_EQ(d.Ty, 50.0f);
    EXPECT_EQ(d.Lifetime, -1.0f);
    EXPECT_EQ(d.BeamLengthMax, 90.0f);
    EXPECT_EQ(d.BeamEndWidenMin, 1.5f);
    EXPECT_EQ(d.BeamWScaleMax, 1.25f);
    EXPECT_EQ(d.AppearingInterval, 0.25f);
    EXPECT_EQ(d.StartRotVelMin, -0.5f);
    EXPECT_EQ(d.ColorStartG, 0.75f);
    EXPECT_EQ(d.BlendMode, 1);
    EXPECT_EQ(d.nEmission, 6);
    EXPECT_EQ(d.textureName, "particles\\ray.png");
}

TEST(BeamDesc, OptionalPointAndRequiredAttributes)
{
    // A null value takes the attribute out of the text.
    std::string text = WithAttr(WithAttr(Fixture("ray.psb"), "Tx", nullptr), "Ty", nullptr);
    CBeamParticleDesc d;
    // Set to something other than 0, so the zeros below prove that Parse writes the default and
    // does not just leave the field alone.
    d.Tx = d.Ty = 9;
    ASSERT_TRUE(d.Parse(text.data(), text.size()));
    EXPECT_EQ(d.Tx, 0.0f);
    EXPECT_EQ(d.Ty, 0.0f);

    const char* required[] = { "Lifetime", "BeamWidthMin", "AppearingInterval", "ColorEndA", "BlendMode", "nEmission", "Tex" };
    for (const char* attr : required) {
        std::string missing = WithAttr(Fixture("ray.psb"), attr, nullptr);
        CBeamParticleDesc e;
        EXPECT_FALSE(e.Parse(missing.data(), missing.size())) << attr << " missing";
    }
    std::string malformed = WithAttr(Fixture("ray.psb"), "nEmission", "many");
    CBeamParticleDesc e;
    EXPECT_FALSE(e.Parse(malformed.data(), malformed.size()));
    // Text with nothing in it, a tag cut short, and a well-formed element of another name.
    const std::string broken[] = { "", "<ps", "<beam Tx=\"1\"/>" };
    for (const std::string& b : broken)
        EXPECT_FALSE(e.Parse(b.data(), b.size())) << b;
}

TEST(CpsDesc, ParsesDefaultsAndRequiredInts)
{
    std::string text = Fixture("glow.cpsparam");
    CCpsParticleDesc d;
    ASSERT_TRUE(d.Parse(text.data(), text.size()));
    EXPECT_EQ(d.Lifetime, 1.5f);
    EXPECT_EQ(d.Direction, 3.1415927f);
    EXPECT_EQ(d.OriginXAmplitude, 2.0f) << "absent: 2";
    EXPECT_EQ(d.InitialDistMax, 0.0f) << "absent: 0";
    EXPECT_EQ(d.ScaleVar, 0.25f);
    EXPECT_EQ(d.AlphaVar, 0.125f);
    EXPECT_EQ(d.nEmission, 12);
    EXPECT_EQ(d.bRelative, 0);
    EXPECT_EQ(d.bAlwaysMoveParticles, 1);

    // Float and int attributes alike: unlike OriginXAmplitude and InitialDistMax above, these have
    // no default to fall back on, so the parse fails.
    for (const char* attr : { "SpeedMin", "AlphaMultiplierEnd", "nEmission", "bRelative", "bAlwaysMoveParticles" }) {
        std::string missing = WithAttr(Fixture("glow.cpsparam"), attr, nullptr);
        CCpsParticleDesc e;
        EXPECT_FALSE(e.Parse(missing.data(), missing.size())) << attr << " missing";
    }
}

TEST_F(BeamTest, AlphaOverTheAppearingInterval)
{
    // The interval is a share of the life: 0.25 * 2 s gives 0.5 s to appear, and the remaining 1.5
    // s are the fade.
    CBeamParticleDesc d = Plain();
    d.AppearingInterval = 0.25f;
    d.ColorStartA = 0.75f;
    d.ColorEndA = 0;
    CBeamParticleSystem ps;
    const CBeam& b = OneBeam(ps, d);
    EXPECT_EQ(b.a, 0.0f) << "invisible at birth";
    EXPECT_EQ(b.maxAlpha, 0.75f);
    EXPECT_EQ(b.appearTime, 0.5f);
    EXPECT_EQ(b.fadeSpan, 1.5f);

    struct Step {
        // Rising, 0.75 * 0.25 / 0.5 = 0.375. Full at 0.5 s. Falling, 0.75 * (1 - 0.75 / 1.5) =
        // 0.375 at 1.25 s and 0.75 * (1 - 1.375 / 1.5) = 0.0625 at 1.875 s.
        float age, alpha;
    } steps[] = { { 0.25f, 0.375f }, { 0.5f, 0.75f }, { 1.25f, 0.375f }, { 1.875f, 0.0625f } };
    float age = 0;
    for (const Step& s : steps) {
        while (age < s.age) {
            ps.Update(0.125f);
            age += 0.125f;
        }
        EXPECT_FLOAT_EQ(b.a, s.alpha) << "age " << s.age;
    }
    // This step brings the age to the full life of 2 s, so the beam dies; from here only the
    // system may be asked, not b.
    ps.Update(0.125f);
    EXPECT_TRUE(ps.IsFinished());
}

TEST_F(BeamTest, LengthAndWidthScales)
{
    struct Case {
        float lscale, wscale;
    } cases[] = { { 2, 1 }, { 1, 1 }, { 1, 3 } };
    for (const Case& c : cases) {
        CBeamParticleDesc d = Plain();
        d.BeamLScaleMin = d.BeamLScaleMax = c.lscale;
        d.BeamWScaleMin = d.BeamWScaleMax = c.wscale;
        CBeamParticleSystem ps;
        const CBeam& b = OneBeam(ps, d);
        // The beam has age 0 after OneBeam, so 15 steps bring it to 1.875 s, one step short of its
        // death.
        for (int f = 0; f < 15; ++f)
            ps.Update(0.125f);
        ASSERT_EQ(ps.liveCount, 1);
        // 1.875 of 2 seconds: the growth is that share of the way.
        float share = 1.875f / 2;
        EXPECT_FLOAT_EQ(b.length, 60 * (1 + (c.lscale - 1) * share)) << c.lscale;
        EXPECT_FLOAT_EQ(b.width, 10 * (1 + (c.wscale - 1) * share)) << c.wscale;
        // The far end starts at 10 * 2 = 20, the width times BeamEndWiden, and grows by the width
        // scale. With a scale of 3 it reaches 20 * 2.875 = 57.5.
        EXPECT_FLOAT_EQ(b.widthEnd, 20 * (1 + (c.wscale - 1) * share)) << c.wscale;
    }
}

TEST_F(BeamTest, ColourDriftsFromTheDescriptionsStartColour)
{
    CBeamParticleDesc d = Plain();
    d.ColorStartR = 0.25f;
    d.ColorEndR = 0.75f;
    d.ColorVar = 1;
    CBeamParticleSystem ps;
    const CBeam& b = OneBeam(ps, d);
    // Copied, because b is a live reference and the next Update overwrites its colour.
    float r0 = b.r;
    EXPECT_GE(r0, 0.25f);
    EXPECT_LE(r0, 0.75f);
    ps.Update(0.125f);
    // The drift is added to ColorStartR, not to the colour at birth. With r0 = 0.5, one step gives
    // 0.25 + 0.0625 * 0.25 = 0.265625.
    EXPECT_FLOAT_EQ(b.r, 0.25f + (0.125f / 2) * (0.75f - r0));
    for (int f = 0; f < 14; ++f)
        ps.Update(0.125f);
    // Towards ColorStartR + ColorEndR - r0 at the end of the life.
    EXPECT_FLOAT_EQ(b.r, 0.25f + (1.875f / 2) * (0.75f - r0));
}

TEST_F(BeamTest, FireAroundTheDescriptionsPointOrTheGivenOne)
{
    CBeamParticleDesc d = Plain();
    d.Tx = 100;
    d.Ty = 50;
    CBeamParticleSystem ps;
    ps.SetDesc(&d);
    EXPECT_EQ(ps.pointX, 100.0f);
    // Moved away so that Fire has something to put back: it takes the description's point again,
    // whereas FireAt keeps the one it is given.
    ps.pointX = 7;
    ps.Fire();
    EXPECT_EQ(ps.pointX, 100.0f);
    EXPECT_EQ(ps.pointY, 50.0f);
    ps.FireAt(300, 400);
    EXPECT_EQ(ps.pointX, 300.0f);
    EXPECT_EQ(ps.pointY, 400.0f);
    EXPECT_EQ(ps.age, CBeamParticleSystem::kEndless);
}

TEST_F(BeamTest, NewBeamTakesFourteenDraws)
{
    CBeamParticleDesc d = Plain();
    d.ParticleLifeMin = 1;
    d.ParticleLifeMax = 3;
    d.Spread = 2;
    d.StartRotVelMin = -1;
    d.StartRotVelMax = 1;
    // Seeded just before the beam is made, and again before the replay below, so both read the
    // same sequence from its start.
    engine->Random_Seed(5);
    CBeamParticleSystem ps;
    const CBeam& b = OneBeam(ps, d);
    float next = engine->Random_Float(0, 1);

    engine->Random_Seed(5);
    // The replay follows the order of the draws: life, six others, angle, turning speed, five
    // others, 14 in all. The 0 to 1 ranges only use up a draw. One draw more or fewer in the
    // system makes the comparison of the next number fail.
    float life = engine->Random_Float(1, 3);
    for (int i = 0; i < 6; ++i)
        engine->Random_Float(0, 1);
    // A draw over the spread of 2, plus a direction of 0, less half the spread: the angle lies
    // between -1 and 1.
    float angle = engine->Random_Float(0, 2) + 0 - 1;
    float rotVel = engine->Random_Float(-1, 1);
    for (int i = 0; i < 5; ++i)
        engine->Random_Float(0, 1);
    EXPECT_EQ(next, engine->Random_Float(0, 1));
    EXPECT_EQ(b.life, life);
    EXPECT_EQ(b.angle, angle);
    EXPECT_EQ(b.rotVel, rotVel);
}

TEST_F(BeamTest, StopKillsOrLetsBeamsRunOut)
{
    CBeamParticleDesc d = Plain();
    d.Lifetime = 0.5f;
    CBeamParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    for (int f = 0; f < 4; ++f)
        ps.Update(0.125f);
    EXPECT_EQ(ps.age, CBeamParticleSystem::kStopped) << "stops by itself after its lifetime";
    // Four steps of 1/8 s emitted one beam each, and with a life of 2 s none has died yet, so the
    // system is stopped but not finished.
    EXPECT_EQ(ps.liveCount, 4);
    EXPECT_FALSE(ps.IsFinished());
    ps.Stop(true);
    EXPECT_TRUE(ps.IsFinished());
    EXPECT_EQ(ps.pool.First(), ps.pool.End());
}

TEST_F(BeamTest, AtMost1500Beams)
{
    CBeamParticleDesc d = Plain();
    // 20000 * 0.125 asks for 2500 beams in one step. The 1000 above the limit are dropped, not
    // carried over in the residue.
    d.nEmission = 20000;
    CBeamParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    ps.Update(0.125f);
    EXPECT_EQ(ps.liveCount, 1500);
    EXPECT_EQ(ps.emissionResidue, 0.0f);
}

namespace {

// Beams drawn into an engine that records every quad.
class BeamDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desc = Plain();
        desc.texture = &tex;
        desc.BlendMode = 5;
        ps.SetDesc(&desc);
        // Set after SetDesc, which moves the point to the description's Tx and Ty.
        ps.pointX = 100;
        ps.pointY = 50;
    }

    // Places a beam directly in the pool with no Update, so its shape is exactly what is written
    // here. The live count has to be raised by hand to match the pool.
    CBeam& Add(float angle)
    {
        CBeam* b = ps.pool.Alloc();
        *b = CBeam {};
        b->angle = angle;
        b->spawnRadius = 5;
        b->length = 60;
        b->width = 10;
        b->widthEnd = 20;
        b->r = 1;
        b->g = 0.5f;
        b->b = 0.25f;
        b->a = 0.5f;
        b->life = 2;
        ++ps.liveCount;
        return *b;
    }

    ResourceTestEngine engine;
    // Handle 9, a 32 by 32 picture on a 64 by 64 texture, hence the texture coordinates that end
    // at 0.5.
    CTexture tex { 9, 0, 0, 32, 32, 64, 64 };
    CBeamParticleDesc desc;
    CBeamParticleSystem ps;
};

} // namespace

TEST_F(BeamDrawTest, GeometryAtAngleZeroAndAQuarterTurn)
{
    struct Case {
        // At angle 0 the near end is 100 + 5 = 105 with a half width of 5 (y 45 to 55), and the
        // far end 105 + 60 = 165 with a half width of 10 (y 40 to 60).
        float angle;
        float xy[4][2];
    } cases[] = {
        { 0.0f, { { 105, 45 }, { 165, 40 }, { 165, 60 }, { 105, 55 } } },
        // Up the screen: near end (100, 45), far end (100, -15), sides along x.
        { 1.5707964f, { { 95, 45 }, { 90, -15 }, { 110, -15 }, { 105, 45 } } },
    };
    for (const Case& c : cases) {
        engine.quads.clear();
        // Removes the beam of the previous case, so that exactly one quad is drawn.
        ps.Stop(true);
        Add(c.angle);
        ps.Render(1.0);
        ASSERT_EQ(engine.quads.size(), 1u);
        const engineQuad& q = engine.quads[0];
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(q.v[i].x, c.xy[i][0], 1e-4) << "angle " << c.angle << " corner " << i;
            EXPECT_NEAR(q.v[i].y, c.xy[i][1], 1e-4) << "angle " << c.angle << " corner " << i;
            EXPECT_EQ(q.v[i].z, 0.0f);
        }
        EXPECT_EQ(q.v[0].tx, 0.0f);
        EXPECT_EQ(q.v[2].tx, 0.5f);
        EXPECT_EQ(q.v[2].ty, 0.5f);
        EXPECT_EQ(q.tex, 9u);
        EXPECT_EQ(q.blend, 1);
        // Alpha first, then red, green and blue, each cut down to a whole number: 0.5 * 255 =
        // 127.5 gives 7F and 0.25 * 255 = 63.75 gives 3F.
        EXPECT_EQ(q.v[0].col, 0x7FFF7F3Fu);
    }
}

TEST_F(BeamDrawTest, AlphaHiddenAndClampedColours)
{
    CBeam& b = Add(0);
    ps.Render(0.5);
    ASSERT_EQ(engine.quads.size(), 1u);
    // Render's argument multiplies the alpha: 0.5 * 0.5 * 255 = 63.75, so 3F, while the colours
    // stay as they were.
    EXPECT_EQ(engine.quads[0].v[0].col, 0x3FFF7F3Fu);

    engine.quads.clear();
    ps.Render(0.0);
    ps.hidden = true;
    ps.Render(1.0);
    EXPECT_TRUE(engine.quads.empty());

    ps.hidden = false;
    b.r = 1.25f;
    b.b = -0.5f;
    b.a = 3;
    ps.Render(1.0);
    ASSERT_EQ(engine.quads.size(), 1u);
    // Values are held to 0..1 before they become bytes: 1.25 gives FF, -0.5 gives 00 and an alpha
    // of 3 gives FF.
    EXPECT_EQ(engine.quads[0].v[0].col, 0xFFFF7F00u);
}

TEST(BeamDesc, HostileNumbersFailOrTakeTheirDefaultsWithALogLine)
{
    for (const char* v : { "nan", "inf", "1e300", "12abc", "" }) {
        struct Case {
            const char* attr;
            // Whether the description still loads: a bad optional Tx becomes 0, a bad required
            // attribute fails the parse. Either way exactly one log line names the file, line and
            // attribute.
            bool loads;
        } cases[] = { { "Tx", true }, { "Lifetime", false }, { "BeamLengthMax", false }, { "nEmission", false } };
        for (const Case& c : cases) {
            LogCapture capture;
            std::string text = WithAttr(Fixture("ray.psb"), c.attr, v);
            CBeamParticleDesc d;
            EXPECT_EQ(d.Parse(text.data(), text.size(), "ray.psb"), c.loads) << c.attr << "=\"" << v << '"';
            if (c.loads) {
                EXPECT_EQ(d.Tx, 0.0f) << v;
            }
            EXPECT_EQ(capture.Count(std::string("ray.psb:1: <ps ") + c.attr + "=\""), 1u) << c.attr << "=\"" << v << '"';
        }
    }
    // nEmission beyond the readers' range is refused too: a required int.
    std::string text = WithAttr(Fixture("ray.psb"), "nEmission", "2147483647");
    CBeamParticleDesc d;
    EXPECT_FALSE(d.Parse(text.data(), text.size()));
}

TEST_F(BeamTest, EmissionCountsAreHeldBeforeTheyBecomeCounts)
{
    // Over 4 s both rates ask for more beams than an int can hold (1000000000 * 4 is 4 billion),
    // so the limit must apply before the conversion to a count.
    for (int rate : { INT_MAX, 1000000000 }) {
        CBeamParticleDesc d = Plain();
        d.nEmission = rate;
        // Beams this short-lived are all dead by the next step of 4 s, so a full pool after it
        // proves that new ones were emitted.
        d.ParticleLifeMin = d.ParticleLifeMax = 1e-3f;
        CBeamParticleSystem ps;
        ps.SetDesc(&d);
        ps.Fire();
        ps.Update(4.0f);
        EXPECT_EQ(ps.liveCount, CBeamParticleSystem::kMaxBeams) << rate;
        EXPECT_LT(std::fabs(ps.emissionResidue), 1.0f) << rate;
        ps.Update(4.0f);
        EXPECT_EQ(ps.liveCount, CBeamParticleSystem::kMaxBeams) << rate << ": still emitting";
    }
    CBeamParticleDesc d = Plain();
    // A lifetime that is not a number emits nothing and leaves no residue behind.
    d.Lifetime = std::nanf("");
    CBeamParticleSystem ps;
    ps.SetDesc(&d);
    ps.Fire();
    ps.Update(1.0f);
    EXPECT_EQ(ps.liveCount, 0);
    EXPECT_EQ(ps.emissionResidue, 0.0f);
}
