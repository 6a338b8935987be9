/*
 * Checks the lightning effect from reading its description to the quads it draws. Most tests start
 * from a plain description of straight, unbranched bolts and change a few attributes, so that the
 * expected numbers can be worked out by hand. A description is loaded, Start builds the bolts,
 * Update ages them and grows branches, and Render sends quads to the engine; the tests then read
 * the effect's fields directly. The engine stands in for the real one and records random draws,
 * quads and log lines, which pile up until a test clears them just before the step it measures.
 * The order and ranges of the draws are part of what is checked, so an extra draw in the effect
 * breaks tests even when the picture looks the same.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/lightning.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"

namespace {

// The engine's generator (state * 214013 + 2531011), with every draw logged.
class LightningEngine : public ResourceTestEngine {
public:
    // Holds what was asked for, not what was returned, so a list of these pins the order and
    // ranges of the draws whatever the seed. Doubles hold an int or a float exactly, which lets
    // both kinds share one struct.
    struct Draw {
        char kind; // 'I' or 'F'
        double min, max;
        bool operator==(const Draw& o) const { return kind == o.kind && min == o.min && max == o.max; }
    };

    int Random_Int(int min, int max) override
    {
        // Logged before the state moves on, so the list stands in call order across both kinds of
        // draw.
        draws.push_back({ 'I', double(min), double(max) });
        uint32_t s = Next();
        // Folds high bits into the low ones. The low bits of a generator with a power-of-two
        // modulus repeat after a short cycle, and the remainder below would show that for small
        // ranges.
        uint32_t v = s ^ (s >> 15);
        // Unsigned arithmetic wraps where a signed difference could overflow. For 0 to 65535 the
        // range is 65536; for the full span of int it wraps to 0, and the value is then used whole
        // instead of dividing by zero.
        uint32_t range = uint32_t(max) - uint32_t(min) + 1u;
        if (range != 0)
            v %= range;
        return int(uint32_t(min) + v);
    }
    float Random_Float(float min, float max) override
    {
        draws.push_back({ 'F', double(min), double(max) });
        // The top 16 bits give 0 to 65535 and the factor is about 1/65535, so both ends can be
        // reached: for 0.5 to 1.0, 0 gives 0.5 and 65535 gives about 1.0.
        return min + float(Next() >> 16) * 1.5259022e-5f * (max - min);
    }
    // Integer and float draws advance this one state, so swapping two calls of different kinds
    // changes both results. The product wraps modulo 2^32, which unsigned arithmetic defines.
    uint32_t Next()
    {
        state = state * 214013u + 2531011u;
        return state;
    }

    // A fixed start makes tests that never set it repeatable too; tests that replay or compare
    // runs set it themselves.
    uint32_t state = 7;
    std::vector<Draw> draws;
};

// Lets gtest print a mismatching draw as, say, I(0, 39) instead of raw bytes. It must stay in the
// namespace of the engine class to be found by argument lookup.
std::ostream& operator<<(std::ostream& os, const LightningEngine::Draw& d)
{
    return os << d.kind << "(" << d.min << ", " << d.max << ")";
}

const char* kTex = "particles\\bolt.png";

// A description whose bolts are straight chains of plain segments: no
// fading along the bolt, no smoothing, no branches.
std::map<std::string, std::string> PlainDescription()
{
    // Many expected values further down follow from these numbers: thickness 8 with a decay of
    // 0.25 gives 6 one generation down, base alpha 1 gives 0.75, and a detached branch gets 0.5 of
    // its parent's length. Changing a value here means working those out again.
    std::map<std::string, std::string> a = {
        { "brushPointStep", "10" },
        { "childFilterMinLengthChildParentRatio", "0" },
        { "childFilterMinLengthChildRootRatio", "0" },
        { "childFilterMinLengthAbsoluteValue", "0" },
        { "childFilterMinTipFadeAlpha", "0" },
        { "childFilterMinTipFadeThickness", "0" },
        { "detachedChildFilterMinLengthChildRootRatio", "0" },
        { "detachedChildFilterMinLengthAbsoluteValue", "0" },
        { "detachedChildFilterMinTipFadeAlpha", "0" },
        { "detachedChildFilterMinTipFadeThickness", "0" },
        { "childrenMaxGenerations", "0" },
        { "childrenMaxDetachedGenerations", "0" },
        { "childrenProbability", "0" },
        { "childrenProbabilityDecay", "0.5" },
        { "childrenDetachedProbability", "0" },
        { "childrenDetachedProbabilityDecay", "0.5" },
        { "childrenMaxCount", "3" },
        { "childrenMaxCountDecay", "0.5" },
        { "childrenMaxDetachedCount", "3" },
        { "childrenMaxDetachedCountDecay", "0.5" },
        { "detachedChildrenLengthDecay", "0.5" },
        { "detachedChildrenAngleVariation", "0.25" },
        { "childrenLifeSpanMin", "0.5" },
        { "childrenLifeSpanMax", "1.0" },
        { "detachedChildrenLifeSpanMin", "0.25" },
        { "detachedChildrenLifeSpanMax", "0.75" },
        { "smallHarmonicAmplitudeMultiplier", "0.1" },
        { "bigHarmonicAmplitudeMultiplier", "0.2" },
        { "bigHarmonicWavelengthMultiplier", "1" },
        { "bigHarmonicSpeedMultiplier", "1" },
        { "smallHarmonicSpeedMultiplier", "1" },
        { "baseAlpha", "1" },
        { "baseAlphaDecay", "0.25" },
        { "thickness", "8" },
        { "thicknessDecay", "0.25" },
        { "stepPerLength", "10" },
        { "smoothPoint1", "0" },
        { "smoothPoint2", "0" },
        { "smoothMaxSmoothing1", "0" },
        { "smoothMaxSmoothing2", "0" },
        { "childSmoothPoint1", "0" },
        { "childSmoothPoint2", "0" },
        { "childSmoothMaxSmoothing1", "0" },
        { "childSmoothMaxSmoothing2", "0" },
        { "branchAppearTime", "0.2" },
        { "branchDisappearTime", "0.25" },
        { "thicknessFadePoint1", "1" },
        { "thicknessFadeMax", "1" },
        { "alphaFadePoint1", "1" },
        { "alphaFadeMax", "1" },
        { "colorR", "10" },
        { "colorG", "20" },
        { "colorB", "30" },
        { "initialBranchCount", "1" },
        { "Tex", kTex },
    };
    // Adds 32 attributes, eight names with the suffixes 1 to 4. A value of -1 leaves a generation
    // on its decayed value, while a positive one such as 5 for childGenThickness1 replaces it.
    for (const char* t : { "childGenThickness", "childGenBaseAlpha", "childGenProbability",
                           "childGenDetachedProbability", "detachedChildGenThickness", "detachedChildGenBaseAlpha",
                           "detachedChildGenProbability", "detachedChildGenDetachedProbability" })
        for (int g = 1; g <= 4; ++g)
            a[std::string(t) + char('0' + g)] = "-1";
    return a;
}

std::string LfxText(const std::map<std::string, std::string>& attrs)
{
    std::string s = "<lightningFX";
    for (const auto& [k, v] : attrs)
        s += " " + k + "=\"" + v + "\"";
    return s + "/>\n";
}

// gtest builds a new fixture for each test, so files, draws, quads and log lines do not carry over
// from one test to the next.
class LightningTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The image is registered first so that the default Tex value can be resolved by any load
        // that follows.
        engine.AddFile(kTex, FakeImage(16, 16));
        cache = std::make_unique<CResourceCache>();
        g_resourceCache = cache.get();
    }
    void TearDown() override
    {
        // The cache goes while the engine and the global pointer are still valid, in case
        // releasing textures needs either. Clearing the global afterwards keeps a dangling pointer
        // from reaching the next test.
        cache.reset();
        g_resourceCache = nullptr;
    }

    // Loads the description into fx; false when it does not load.
    bool LoadInto(CLightningEffect& fx, const std::map<std::string, std::string>& attrs)
    {
        // One fixed name serves each load, so log checks can look for fx.lfx.
        engine.AddFile("fx.lfx", LfxText(attrs));
        return fx.Load("fx.lfx");
    }
    // A failed ASSERT returns from this helper only, not from the calling test, so later checks in
    // that test still run and may fail as well. The last log line is printed to say why the load
    // was refused.
    void LoadPlain(CLightningEffect& fx, std::map<std::string, std::string> overrides = {})
    {
        auto a = PlainDescription();
        // A misspelt key is added as a new attribute instead of being reported, and the plain
        // value then stays in force.
        for (auto& [k, v] : overrides)
            a[k] = v;
        ASSERT_TRUE(LoadInto(fx, a)) << (engine.log.empty() ? std::string() : engine.log.back());
    }
    // A bolt of the effect with the given drawn points and factors, ready to
    // render at full alpha.
    std::unique_ptr<CLightningBolt> HandBolt(CLightningEffect& fx, std::vector<std::array<double, 4>> pts)
    {
        // Bypasses Init and Start and fills in just what these render tests need. Each point is
        // given as x, y, alpha factor, thickness factor. The bolt keeps a plain pointer to the
        // effect, so fx must outlive it.
        auto b = std::make_unique<CLightningBolt>();
        b->effect = &fx;
        b->alpha = 1.0;
        b->baseAlpha = 1.0;
        b->thickness = 8.0;
        for (auto& p : pts) {
            LightningPoint lp {};
            lp.drawX = p[0];
            lp.drawY = p[1];
            lp.alphaFactor = p[2];
            lp.thicknessFactor = p[3];
            b->points.push_back(lp);
        }
        // The count is kept apart from the vector, so it has to be set after the last point is
        // added.
        b->pointCount = int(b->points.size());
        return b;
    }

    // Declared before the cache so that it is destroyed after it, even when a test ends early.
    LightningEngine engine;
    std::unique_ptr<CResourceCache> cache;
};

TEST_F(LightningTest, LoadsEveryNumberAndTheTexture)
{
    CLightningEffect fx;
    auto a = PlainDescription();
    // The suffixes count from 1 and the arrays from 0, so attribute 3 lands in element 2 and
    // attribute 4 in element 3.
    a["childGenBaseAlpha3"] = "0.75";
    a["detachedChildGenDetachedProbability4"] = "2.5";
    a["initialBranchCount"] = "4";
    ASSERT_TRUE(LoadInto(fx, a));
    EXPECT_EQ(fx.params.brushPointStep, 10.0);
    EXPECT_EQ(fx.params.childGenBaseAlpha[2], 0.75);
    EXPECT_EQ(fx.params.detachedChildGenDetachedProbability[3], 2.5);
    EXPECT_EQ(fx.params.initialBranchCount, 4);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, with red in the highest of the three bytes.
    EXPECT_EQ(fx.params.color, 0x0A141Eu);
    EXPECT_EQ(fx.params.textureName, kTex);
    ASSERT_NE(fx.params.texture, nullptr);
    // Comparing pointers shows that the effect shares the cached texture instead of loading a
    // second one.
    EXPECT_EQ(fx.params.texture, cache->GetTexture(kTex, false));

    // Assignment hands the whole description to another effect.
    CLightningEffect copy;
    copy.params = fx.params;
    EXPECT_EQ(copy.params.texture, fx.params.texture);
    EXPECT_EQ(copy.params.childGenBaseAlpha[2], 0.75);
}

TEST_F(LightningTest, ColourChannelsAbove255OrNegativeBecome255)
{
    // Negative channels go to 255 and not to 0, so an ordinary clamp would fail: 300, -1, 7 gives
    // FF, FF, 07. The last case uses the lowest 32-bit int, which has no positive counterpart.
    struct Case {
        const char *r, *g, *b;
        uint32_t colour;
    } cases[] = {
        { "300", "-1", "7", 0xFFFF07u },
        { "255", "256", "0", 0xFFFF00u },
        { "0", "128", "-2147483648", 0x0080FFu },
    };
    for (const Case& c : cases) {
        CLightningEffect fx;
        LoadPlain(fx, { { "colorR", c.r }, { "colorG", c.g }, { "colorB", c.b } });
        EXPECT_EQ(fx.params.color, c.colour) << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(LightningTest, RefusedDescriptions)
{
    struct Case {
        const char* what;
        const char* attr;  // removed when value is null
        const char* value;
    } cases[] = {
        { "missing thicknessDecay", "thicknessDecay", nullptr },
        { "missing initialBranchCount", "initialBranchCount", nullptr },
        { "missing Tex", "Tex", nullptr },
        { "not a number", "baseAlpha", "bright" },
        { "texture that does not load", "Tex", "particles\\none.png" },
        { "step per length of 0", "stepPerLength", "0" },
        { "negative step per length", "stepPerLength", "-5" },
        { "brush step of 0", "brushPointStep", "0" },
        { "negative brush step", "brushPointStep", "-0.5" },
    };
    for (const Case& c : cases) {
        // Each case starts from a description that loads and changes one attribute, so a refusal
        // can only come from that attribute.
        auto a = PlainDescription();
        if (c.value)
            a[c.attr] = c.value;
        else
            a.erase(c.attr);
        CLightningEffect fx;
        EXPECT_FALSE(LoadInto(fx, a)) << c.what;
    }

    // One effect takes three failing loads in a row, so a failed load must leave it fit for
    // another.
    CLightningEffect fx;
    EXPECT_FALSE(fx.Load("none.lfx")) << "missing file";
    engine.AddFile("wrong.lfx", std::string("<lightning brushPointStep=\"1\"/>"));
    EXPECT_FALSE(fx.Load("wrong.lfx")) << "no lightningFX element";
    engine.AddFile("broken.lfx", std::string("<lightningFX brushPointStep=\"1\""));
    EXPECT_FALSE(fx.Load("broken.lfx")) << "does not parse";
    // Covers the failing loads of the whole test: each way out of Load has to give its file buffer
    // back, also when the text does not parse.
    EXPECT_EQ(engine.outstandingBuffers, 0);
}

TEST_F(LightningTest, ValuesBeforeAMissingOneStay)
{
    // What counts is the order in which the reader asks for attributes, not their order in the
    // text: stepPerLength comes before thickness in the generated file, yet it must still be
    // unread when the load stops.
    auto a = PlainDescription();
    a.erase("thicknessDecay");
    a["thickness"] = "12.5";
    a["stepPerLength"] = "3";
    CLightningEffect fx;
    EXPECT_FALSE(LoadInto(fx, a));
    EXPECT_EQ(fx.params.thickness, 12.5) << "read before the missing attribute";
    EXPECT_EQ(fx.params.stepPerLength, 0.0) << "after it";
    EXPECT_EQ(fx.params.texture, nullptr);
}

TEST_F(LightningTest, StartDrawsTheNoiseTablesThenTwoSeedsPerBolt)
{
    CLightningEffect fx;
    LoadPlain(fx, { { "initialBranchCount", "3" } });
    // Drops whatever loading may have drawn, so that the count below belongs to Start alone: 1536
    // for the entries, 255 swaps and 6 seeds, 1797 in all.
    engine.draws.clear();
    engine.state = 12345;
    fx.Start(100, 100, 400, 100, 0);

    // 256 entries of one, two and three draws, 255 swaps, 2 seeds a bolt.
    ASSERT_EQ(engine.draws.size(), size_t(256 * 6 + 255 + 3 * 2));
    for (const auto& d : engine.draws)
        ASSERT_EQ(d, (LightningEngine::Draw { 'I', 0, 65535 }));
    EXPECT_EQ(fx.bolts.size(), 3u);

    // Replay the same draws to find what the tables must hold.
    LightningEngine replay;
    replay.state = 12345;
    // Keeping nine bits gives 0 to 511, which maps to -1 up to 255/256. Dividing by a power of two
    // is exact, so the one-dimensional table can be compared without a tolerance.
    auto value = [&] { return double((replay.Random_Int(0, 65535) & 511) - 256) / 256.0; };
    int perm[256];
    for (int i = 0; i < 256; ++i) {
        perm[i] = i;
        double g1 = value();
        EXPECT_EQ(fx.grad1[i], g1);
        // The two initialisers run from left to right, so x takes the earlier draw.
        double gx = value(), gy = value();
        // A zero vector has no direction and would divide by zero below. With x set to 0.5 it
        // normalises to (1, 0).
        if (gx == 0 && gy == 0)
            gx = 0.5;
        double len = std::sqrt(gx * gx + gy * gy);
        EXPECT_DOUBLE_EQ(fx.grad2[i][0], gx / len) << i;
        EXPECT_DOUBLE_EQ(fx.grad2[i][1], gy / len) << i;
        // These three draws keep the replay in step with the effect. Their values are dropped
        // because only the length of the three-dimensional gradient is checked.
        value(), value(), value();
        double l3 = std::sqrt(fx.grad3[i][0] * fx.grad3[i][0] + fx.grad3[i][1] * fx.grad3[i][1] +
                              fx.grad3[i][2] * fx.grad3[i][2]);
        EXPECT_NEAR(l3, 1.0, 1e-12) << i;
    }
    // The partner may be any of the 256 entries, also one above i, so the table must be filled
    // completely before the swaps begin. Stopping at 1 gives 255 swaps.
    for (int i = 255; i > 0; --i)
        std::swap(perm[i], perm[replay.Random_Int(0, 65535) & 255]);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(fx.perm[i], perm[i]) << i;
        EXPECT_EQ(fx.perm[256 + i], perm[i]) << i;
        EXPECT_EQ(fx.grad2[256 + i][1], fx.grad2[i][1]) << i;
    }
    // The repeat runs two entries past the second copy, so 512 and 513 match 0 and 1.
    EXPECT_EQ(fx.perm[512], perm[0]);
    EXPECT_EQ(fx.perm[513], perm[1]);
    // The coarse seed is drawn before the fine one, and both come after the last swap.
    int seedCoarse = replay.Random_Int(0, 65535);
    int seedFine = replay.Random_Int(0, 65535);
    EXPECT_EQ(fx.bolts[0]->seedCoarse, seedCoarse);
    EXPECT_EQ(fx.bolts[0]->seedFine, seedFine);
}

TEST_F(LightningTest, NoiseIsZeroAtLatticePointsAndBounded)
{
    CLightningEffect fx;
    LoadPlain(fx);
    fx.Start(0, 0, 100, 0, 0);
    // Multiples of 7 and 5 are whole numbers. Gradient noise is built from offsets to the
    // surrounding lattice points and vanishes on them, on the negative side too.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            EXPECT_EQ(fx.Noise2(x * 7.0, y * 5.0), 0.0) << x << " " << y;
    // The sampling steps land mostly between lattice points. The lower limit catches noise that is
    // zero everywhere, which the loop above would accept. The upper one is the peak of
    // two-dimensional noise with unit gradients, about 0.7071, plus room for rounding.
    double most = 0.0;
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 200; ++y)
            most = std::max(most, std::fabs(fx.Noise2(x * 0.173 - 17.0, y * 0.131 + 3.0)));
    EXPECT_GT(most, 0.1) << "the noise is not flat";
    EXPECT_LE(most, std::sqrt(0.5) + 1e-9);
    // Far from the origin and at non-finite inputs the noise stays defined.
    EXPECT_LE(std::fabs(fx.Noise2(3.0e12, -2.5e15)), std::sqrt(0.5) + 1e-9);
    // Converting NaN or infinity to an integer is undefined in C++, so such inputs need an answer
    // of their own before any table lookup.
    EXPECT_EQ(fx.Noise2(NAN, INFINITY), 0.0);
}

TEST_F(LightningTest, StartMovesCloseEndPointsApart)
{
    // Distance is the sum of the absolute differences, and below 10 the end point moves by 10 in
    // both x and y from where it was: (54, 65) is 9 away and becomes (64, 75). The last case has a
    // negative difference, so leaving out the absolute value would move it.
    struct Case {
        double x0, y0, x1, y1;
        double endX, endY;
    } cases[] = {
        { 50, 60, 50, 60, 60, 70 },   // the same point
        { 50, 60, 54, 65, 64, 75 },   // 4 + 5 = 9 apart
        { 50, 60, 54, 66, 54, 66 },   // 4 + 6 = 10 apart: kept
        { 50, 60, 40, 60, 40, 60 },
    };
    for (const Case& c : cases) {
        CLightningEffect fx;
        LoadPlain(fx);
        fx.Start(c.x0, c.y0, c.x1, c.y1, 0);
        // Both ends are stored twice, the start at 0 and 1 and the end at 2 and 3.
        ASSERT_EQ(fx.path.points.size(), 4u);
        EXPECT_EQ(fx.path.points[0].x, float(c.x0));
        EXPECT_EQ(fx.path.points[1].y, float(c.y0));
        EXPECT_EQ(fx.path.points[2].x, float(c.endX));
        EXPECT_EQ(fx.path.points[3].y, float(c.endY));
        double len = std::hypot(c.endX - c.x0, c.endY - c.y0);
        EXPECT_NEAR(fx.pathLength, len, 1e-3);
        const CLightningBolt& b = *fx.bolts[0];
        // Exact equality: the last point is the end itself, not a position that rounding could
        // shift.
        EXPECT_EQ(b.points.back().x, float(c.endX));
        EXPECT_EQ(b.points.back().y, float(c.endY));
    }
}

TEST_F(LightningTest, PointsAlongThePathWithAtLeastFive)
{
    // The count is the length divided by the step, rounded down but at least five: 30 / 10 gives 3
    // and becomes 5, 105 / 10 gives 10, and 400 / 7 gives 57.
    struct Case {
        double length, step;
        int points;
    } cases[] = {
        { 30, 10, 5 },
        { 100, 10, 10 },
        { 105, 10, 10 },
        { 400, 7, 57 },
    };
    for (const Case& c : cases) {
        CLightningEffect fx;
        LoadPlain(fx, { { "stepPerLength", std::to_string(c.step) } });
        fx.Start(20, 40, 20 + c.length, 40, 0);
        const CLightningBolt& b = *fx.bolts[0];
        ASSERT_EQ(b.pointCount, c.points) << c.length << " / " << c.step;
        ASSERT_EQ(b.points.size(), size_t(c.points));
        EXPECT_NEAR(b.length, c.length, 1e-3);
        for (int i = 1; i < c.points - 1; ++i) {
            // The spacing divides by the number of points, not of gaps, and the last point is put
            // at the end. With 100 pixels and 10 points the inner ones lie at 10 to 80 and the
            // last gap is 20 wide.
            EXPECT_DOUBLE_EQ(b.points[i].distance, i * b.length / c.points);
            EXPECT_NEAR(b.points[i].x, 20 + b.points[i].distance, 1e-3);
        }
        EXPECT_EQ(b.points.back().distance, b.length);
        // Along +x the normal points down the screen.
        for (const auto& p : b.points) {
            EXPECT_NEAR(p.nx, 0.0, 1e-9);
            EXPECT_NEAR(p.ny, 1.0, 1e-9);
        }
    }
}

TEST_F(LightningTest, DisplacementFollowsTheNoiseAndTheFineAmplitudeOverride)
{
    // Zero and negative overrides both fall back to the description's 0.1 and are stored as 0;
    // only a positive one replaces it.
    for (double override : { 0.0, -3.0, 0.75 }) {
        CLightningEffect fx;
        LoadPlain(fx);
        fx.Start(0, 300, 200, 300, override);
        double amp = override > 0 ? override : 0.1;
        EXPECT_EQ(fx.smallAmplitudeOverride, override > 0 ? override : 0.0);
        const CLightningBolt& b = *fx.bolts[0];
        // This is 0.0075 of a noise cell per point against 0.15 for the fine noise, so the coarse
        // wave is twenty times as long.
        double sCoarse = (0.025 / 1.0) * 0.3;
        for (int i = 0; i < b.pointCount; ++i) {
            const LightningPoint& p = b.points[i];
            EXPECT_EQ(p.smoothing, 1.0);
            EXPECT_DOUBLE_EQ(p.fineNoise, fx.Noise2((b.seedFine + i) * 0.15, 0.0));
            EXPECT_DOUBLE_EQ(p.coarseNoise, fx.Noise2((b.seedCoarse + i) * sCoarse, 0.0));
            // Both waves scale with the bolt's length. A fine noise of 0.4 on 200 pixels at 0.1
            // moves the point by 0.4 * 0.5 * 200 * 0.1 = 4 pixels. The normal is (0, 1) here, so x
            // must stay as it was.
            double shift = p.coarseNoise * 0.5 * b.length * 0.2 + p.fineNoise * 0.5 * b.length * amp;
            EXPECT_NEAR(p.drawX, p.x, 1e-9);
            EXPECT_NEAR(p.drawY, p.y + shift, 1e-9) << "override " << override << " point " << i;
        }
    }
}

TEST_F(LightningTest, SmoothingDampsBothEndsAndStaysInsideTheBolt)
{
    CLightningEffect fx;
    LoadPlain(fx, { { "smoothPoint1", "0.2" }, { "smoothPoint2", "0.4" }, { "smoothMaxSmoothing1", "1" },
                    { "smoothMaxSmoothing2", "0.5" } });
    fx.Start(0, 0, 100, 0, 0);
    const CLightningBolt& b = *fx.bolts[0];
    ASSERT_EQ(b.pointCount, 10);
    // a = 2, b = 4: points 0, 1 get 0 (and 9, 8 get 0.5); 2, 3 ramp up.
    const double expected[10] = { 0, 0, 0, 0.5, 1, 1, 0.75, 0.5, 0.5, 0.5 };
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(b.points[i].smoothing, expected[i]) << i;
    EXPECT_EQ(b.points[0].drawY, 0.0) << "fully damped";

    // Smoothing points past the end are held at the bolt's end.
    for (const char* far : { "3", "1e300", "-2" }) {
        CLightningEffect f2;
        LoadPlain(f2, { { "smoothPoint1", far }, { "smoothPoint2", far }, { "smoothMaxSmoothing1", "0.5" } });
        f2.Start(0, 0, 100, 0, 0);
        // Reaching this line with ten points is the check: the three values lie beyond the bolt,
        // beyond the range of an int, and before its start. The resulting smoothing is not pinned.
        EXPECT_EQ(f2.bolts[0]->pointCount, 10) << far;
    }
}

TEST_F(LightningTest, FadeInAndFadeOutTimes)
{
    CLightningEffect fx;
    LoadPlain(fx);
    fx.Start(0, 0, 100, 0, 0);
    CLightningBolt& main = *fx.bolts[0];
    // A negative life span marks a bolt that does not expire.
    EXPECT_EQ(main.lifeSpan, -1.0);
    for (int step = 1; step <= 5; ++step) {
        fx.Update(0.05);
        // Alpha rises by 0.05 / 0.2 = 0.25 a step, reaches 1 on the fourth and must stay there on
        // the fifth.
        EXPECT_NEAR(main.alpha, std::min(1.0, step * 0.05 / 0.2), 1e-12) << "after " << step * 0.05 << " s";
    }
    fx.Update(100.0);
    EXPECT_EQ(fx.bolts.size(), 1u) << "a main bolt never ends";

    // A bolt of a one-second life with 0.25 s of fading out.
    CLightningBolt b;
    b.Init(&fx, 0);
    // Set after Init so that nothing Init does can overwrite it.
    b.lifeSpan = 1.0;
    struct Step {
        double dt, fade;
        bool finished;
    } steps[] = { { 0.5, 1.0, false }, { 0.25, 1.0, false }, { 0.125, 0.5, false }, { 0.125, 0.0, true } };
    double age = 0;
    for (const Step& s : steps) {
        b.Update(s.dt);
        age += s.dt;
        EXPECT_NEAR(b.fade, s.fade, 1e-9) << "age " << age;
        EXPECT_EQ(b.IsFinished(), s.finished) << "age " << age;
    }
}

TEST_F(LightningTest, BrushPointsOfAPlainSegment)
{
    CLightningEffect fx;
    LoadPlain(fx);
    // A plain segment takes its length over 10, rounded down, and is left out when that is below 2
    // or above 1000: 19.9 gives 1 and draws nothing, 20 gives 2, and 10010 gives 1001 and draws
    // nothing.
    struct Case {
        double length;
        size_t quads;
    } cases[] = { { 15, 0 }, { 19.9, 0 }, { 20, 2 }, { 25, 2 }, { 99, 9 }, { 10000, 1000 }, { 10010, 0 } };
    for (const Case& c : cases) {
        engine.quads.clear();
        HandBolt(fx, { { 100, 50, 1, 1 }, { 100 + c.length, 50, 1, 1 } })->Render(1.0, 0, 0);
        EXPECT_EQ(engine.quads.size(), c.quads) << c.length << " pixels";
    }

    engine.quads.clear();
    // This segment runs down the screen, so a step changes only y: 50 + 10 + 0.5 - 4 = 56.5, while
    // x is 100 + 0.5 + 3 = 103.5.
    auto b = HandBolt(fx, { { 100, 50, 1, 1 }, { 100, 75, 1, 1 } });
    b->alpha = 0.5;
    b->Render(0.8, 3, -4);
    ASSERT_EQ(engine.quads.size(), 2u);
    const engineQuad& q = engine.quads[1];
    // Centred at A + 1 step + (0.5, 0.5), moved by the offset, 8 pixels wide.
    EXPECT_FLOAT_EQ(q.v[0].x, 103.5f - 4.0f);
    EXPECT_FLOAT_EQ(q.v[0].y, 56.5f - 4.0f);
    EXPECT_FLOAT_EQ(q.v[2].x, 103.5f + 4.0f);
    EXPECT_FLOAT_EQ(q.v[2].y, 56.5f + 4.0f);
    EXPECT_EQ(q.v[1].tx, fx.params.texture->tx1);
    EXPECT_EQ(q.v[3].ty, fx.params.texture->ty1);
    EXPECT_EQ(q.blend, 0);
    EXPECT_EQ(q.tex, fx.params.texture->texture);
    for (const auto& v : q.v)
        EXPECT_EQ(v.col, (102u << 24) | 0x0A141Eu) << "0.5 * 0.8 of 255";
}

TEST_F(LightningTest, BrushPointsOfAFadedSegment)
{
    CLightningEffect fx;
    LoadPlain(fx);
    // The step shrinks with the thickness factor of A: 10 at a factor of 1, 5 at 0.5. In the last
    // case 48 is A plus 47 steps of 0.3, although 80 would fit into 24 pixels, so it also pins
    // where the walk along the segment stops.
    struct Case {
        double length, tA;
        size_t quads;
    } cases[] = {
        { 0, 1, 1 },   // always the first point
        { 9, 1, 1 },
        { 25, 1, 3 },  // A, then s = 10, 20
        { 25, 0.5, 5 }, // A, then s = 5, 10, 15, 20
        { 24, 0.01, 48 }, // the step is never below 0.3: s = 0.3 .. 14.1
    };
    for (const Case& c : cases) {
        engine.quads.clear();
        HandBolt(fx, { { 0, 0, 1, c.tA }, { c.length, 0, 0, 0.5 } })->Render(1.0, 0, 0);
        EXPECT_EQ(engine.quads.size(), c.quads) << c.length << " pixels, tA " << c.tA;
    }

    // Alpha and size run from A's factors towards B's.
    engine.quads.clear();
    HandBolt(fx, { { 0, 0, 1, 1 }, { 40, 0, 0, 0.5 } })->Render(1.0, 0, 0);
    ASSERT_EQ(engine.quads.size(), 5u); // A, 10, 20, 30, 40
    for (int j = 0; j < 5; ++j) {
        // Halfway, at j = 2, alpha is 0.5 * 255 rounded to 128 and the size is 0.75 * 8 = 6. At B
        // alpha is 0, and the quad is still sent.
        double f = j * 10.0 / 40.0;
        uint32_t a = uint32_t((1.0 - f) * 255 + 0.5);
        EXPECT_EQ(engine.quads[j].v[0].col >> 24, a) << j;
        double size = (1.0 - 0.5 * f) * 8.0;
        EXPECT_NEAR(engine.quads[j].v[2].x - engine.quads[j].v[0].x, size, 1e-4) << j;
    }
}

TEST_F(LightningTest, NothingIsDrawnWithoutATextureOrBolts)
{
    CLightningEffect fx;
    LoadPlain(fx, { { "initialBranchCount", "0" } });
    fx.Start(0, 0, 300, 0, 0);
    fx.Update(0.5);
    fx.Render(1.0);
    EXPECT_TRUE(fx.bolts.empty());
    EXPECT_TRUE(engine.quads.empty());

    CLightningEffect bare;
    LoadPlain(bare);
    // Taken away after loading, because a description whose texture does not load is refused. The
    // bolt exists this time, so only the texture check can keep the screen empty.
    bare.params.texture = nullptr;
    bare.Start(0, 0, 300, 0, 0);
    bare.Update(0.5);
    bare.Render(1.0);
    EXPECT_TRUE(engine.quads.empty());

    // A second start adds bolts to those of the first.
    LoadPlain(bare, { { "initialBranchCount", "2" } });
    bare.Start(0, 0, 300, 0, 0);
    bare.Start(0, 0, 100, 100, 0);
    // One bolt from the start without a texture, then two from each of these: loading again does
    // not drop the bolts already there.
    EXPECT_EQ(bare.bolts.size(), 5u);
}

TEST_F(LightningTest, AShortBoltStopsTryingAfterTenPairs)
{
    CLightningEffect fx;
    LoadPlain(fx, { { "childrenProbability", "1000" }, { "childrenMaxGenerations", "2" } });
    fx.Start(0, 0, 30, 0, 0); // five points: no two lie five apart
    ASSERT_EQ(fx.bolts[0]->pointCount, 5);
    engine.draws.clear();
    fx.Update(0.04);
    // The first chance passes, ten pairs of indices from 0 to 4 fail because they differ by 4 at
    // most, and the second chance, for a detached branch, fails at a probability of 0. Giving up
    // after ten pairs keeps short bolts from looping without end.
    std::vector<LightningEngine::Draw> expected = { { 'F', 0, 1 } };
    for (int i = 0; i < 20; ++i)
        expected.push_back({ 'I', 0, 4 });
    expected.push_back({ 'F', 0, 1 });
    EXPECT_EQ(engine.draws, expected);
    EXPECT_TRUE(fx.bolts[0]->attached.empty());
}

TEST_F(LightningTest, BranchGatesDrawNothingMore)
{
    struct Case {
        const char* what;
        std::map<std::string, std::string> attrs;
    } cases[] = {
        { "no attached generations", { { "childrenProbability", "1000" }, { "childrenMaxGenerations", "0" } } },
        { "no attached branches allowed",
          { { "childrenProbability", "1000" }, { "childrenMaxGenerations", "3" }, { "childrenMaxCount", "0" } } },
        { "no detached generations",
          { { "childrenDetachedProbability", "1000" }, { "childrenMaxDetachedGenerations", "0" } } },
        { "a detached branch of no length",
          { { "childrenDetachedProbability", "1000" },
            { "childrenMaxDetachedGenerations", "3" },
            { "detachedChildrenLengthDecay", "1" } } },
    };
    for (const Case& c : cases) {
        CLightningEffect fx;
        LoadPlain(fx, c.attrs);
        fx.Start(0, 0, 300, 0, 0);
        for (int frame = 0; frame < 20; ++frame) {
            engine.draws.clear();
            fx.Update(0.04);
            // The two chances, attached and detached, are drawn even when a limit rules the branch
            // out. Testing the limits before drawing would shift the random sequence for whatever
            // comes after. In the last case the length is the parent's times 1 - 1 = 0.
            EXPECT_EQ(engine.draws.size(), 2u) << c.what;
        }
        EXPECT_TRUE(fx.bolts[0]->attached.empty()) << c.what;
        EXPECT_TRUE(fx.bolts[0]->detachedChildren.empty()) << c.what;
    }
}

TEST_F(LightningTest, BranchesAreBornInTheDrawOrder)
{
    CLightningEffect fx;
    LoadPlain(fx, { { "childrenProbability", "1000" },
                    { "childrenDetachedProbability", "1000" },
                    { "childrenMaxGenerations", "1" },
                    { "childrenMaxDetachedGenerations", "1" },
                    { "childrenMaxCount", "1" },
                    { "childrenMaxDetachedCount", "1" },
                    { "childGenThickness1", "5" } });
    fx.Start(0, 100, 400, 100, 0);
    CLightningBolt& main = *fx.bolts[0];
    ASSERT_EQ(main.pointCount, 40);
    engine.draws.clear();
    fx.Update(0.04);
    ASSERT_EQ(main.attached.size(), 1u);
    ASSERT_EQ(main.detachedChildren.size(), 1u);

    const CLightningBolt& a = *main.attached[0];
    const CLightningBolt& d = *main.detachedChildren[0];
    // The chance, pairs until one is accepted, the life span, two seeds;
    // the detached chance, a point (accepted at once), the life span, the
    // direction, two seeds; then each new branch's own update: two chances.
    std::vector<LightningEngine::Draw> expected = { { 'F', 0, 1 } };
    // How many pairs are rejected depends on the seed, so it is taken from the total. The other
    // draws number 14: five around the attached branch and the detached chance, five for the
    // detached branch, and four by the two newborn branches.
    size_t pairs = (engine.draws.size() - 14) / 2;
    for (size_t i = 0; i < pairs; ++i) {
        expected.push_back({ 'I', 0, 39 });
        expected.push_back({ 'I', 0, 39 });
    }
    expected.push_back({ 'F', 0.5, 1.0 });
    expected.push_back({ 'I', 0, 65535 });
    expected.push_back({ 'I', 0, 65535 });
    expected.push_back({ 'F', 0, 1 });
    expected.push_back({ 'I', 0, 39 });
    expected.push_back({ 'F', 0.25, 0.75 });
    expected.push_back({ 'F', 0, 1 });
    expected.push_back({ 'I', 0, 65535 });
    expected.push_back({ 'I', 0, 65535 });
    // Branches are updated in the frame they are born in. They draw their chances but grow
    // nothing, as one generation is the limit.
    for (int i = 0; i < 4; ++i)
        expected.push_back({ 'F', 0, 1 });
    EXPECT_GE(pairs, 1u);
    EXPECT_LE(pairs, 10u);
    EXPECT_EQ(engine.draws, expected);

    EXPECT_EQ(a.generation, 1);
    EXPECT_GE(a.endIndex - a.startIndex, 5);
    // Both end indices belong to the branch, which takes one point for each parent point between
    // them.
    EXPECT_EQ(a.pointCount, a.endIndex - a.startIndex + 1);
    EXPECT_EQ(a.points[0].distance, 0.0);
    // Length is measured along the parent by distance, not as a straight line between displaced
    // points.
    EXPECT_NEAR(a.length, main.points[a.endIndex].distance - main.points[a.startIndex].distance, 1e-9);
    EXPECT_EQ(a.thickness, 5.0) << "the generation override";
    EXPECT_EQ(a.baseAlpha, 0.75);
    EXPECT_GE(a.lifeSpan, 0.5);
    EXPECT_LE(a.lifeSpan, 1.0);
    EXPECT_TRUE(d.detached);
    // Marks an end that is not tied to a parent point.
    EXPECT_EQ(d.endIndex, -1);
    EXPECT_NEAR(d.length, 0.5 * main.length, 1e-9);
    EXPECT_EQ(d.thickness, 6.0) << "decayed: no override";
}

TEST_F(LightningTest, BranchesStayJoinedToTheirParent)
{
    CLightningEffect fx;
    LoadPlain(fx, { { "childrenProbability", "1000" },
                    { "childrenDetachedProbability", "1000" },
                    { "childrenMaxGenerations", "1" },
                    { "childrenMaxDetachedGenerations", "1" },
                    { "childrenMaxCount", "1" },
                    { "childrenMaxDetachedCount", "1" },
                    { "childrenLifeSpanMin", "100" },
                    { "childrenLifeSpanMax", "100" },
                    { "detachedChildrenLifeSpanMin", "100" },
                    { "detachedChildrenLifeSpanMax", "100" },
                    // Branch ends undisplaced by their own noise.
                    { "childSmoothPoint1", "0.2" },
                    { "childSmoothMaxSmoothing1", "1" },
                    { "childSmoothMaxSmoothing2", "1" },
                    { "bigHarmonicAmplitudeMultiplier", "0.5" } });
    // A life of 100 seconds outlasts the 11 updates of 0.04, so the same two branches are followed
    // throughout. The larger coarse amplitude makes the parent move enough for a branch left
    // behind to be noticed.
    fx.Start(0, 100, 400, 100, 0);
    const CLightningBolt& main = *fx.bolts[0];
    fx.Update(0.04);
    ASSERT_EQ(main.attached.size(), 1u);
    ASSERT_EQ(main.detachedChildren.size(), 1u);
    for (int frame = 0; frame < 10; ++frame) {
        // The parent's points move in this call and the branches must follow in the same call; a
        // branch using the previous frame's positions would miss by the parent's motion.
        fx.Update(0.04);
        const CLightningBolt& a = *main.attached[0];
        const LightningPoint& ps = main.points[a.startIndex];
        const LightningPoint& pe = main.points[a.endIndex];
        EXPECT_NEAR(a.points.front().drawX, ps.drawX, 1e-9);
        EXPECT_NEAR(a.points.front().drawY, ps.drawY, 1e-9);
        EXPECT_NEAR(a.points.back().drawX, pe.drawX, 1e-9);
        EXPECT_NEAR(a.points.back().drawY, pe.drawY, 1e-9);

        const CLightningBolt& d = *main.detachedChildren[0];
        const LightningPoint& pd = main.points[d.startIndex];
        EXPECT_NEAR(d.points.front().drawX, pd.drawX, 1e-9);
        EXPECT_NEAR(d.points.front().drawY, pd.drawY, 1e-9);
        // Its far end moves only by its own noise, which is not damped there.
        EXPECT_EQ(d.endOffset[0], 0.0);
        EXPECT_EQ(d.endOffset[1], 0.0);
    }
}

TEST_F(LightningTest, ASeededRunRepeats)
{
    auto run = [&](uint32_t seed) {
        // The seed is set before the effect exists, so the draws of loading, Start and the 60
        // frames all repeat.
        engine.state = seed;
        engine.quads.clear();
        CLightningEffect fx;
        LoadPlain(fx, { { "childrenProbability", "0.5" },
                        { "childrenDetachedProbability", "0.5" },
                        { "childrenMaxGenerations", "3" },
                        { "childrenMaxDetachedGenerations", "2" },
                        { "alphaFadePoint1", "0.5" },
                        { "alphaFadeMax", "0" } });
        fx.Start(100, 100, 700, 300, 0);
        for (int frame = 0; frame < 60; ++frame) {
            fx.Update(1.0 / 60);
            fx.Render(1.0);
        }
        // Returned by value, so the second run can clear the engine's list without touching the
        // first result.
        return engine.quads;
    };
    auto first = run(99);
    auto second = run(99);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    // The sizes were compared first, so both indices stay in range, and an empty first run was
    // ruled out because two empty runs would agree. Quads must match byte for byte, with no
    // tolerance.
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(std::memcmp(&first[i], &second[i], sizeof(engineQuad)), 0) << "quad " << i;
}

} // namespace

TEST_F(LightningTest, HostileNumbersFailTheReadWithALogLine)
{
    // Any finite number is taken (the bolts bound what they make of it);
    // anything else fails the read, as a missing attribute does.
    for (const char* v : { "nan", "inf", "-inf", "1e400", "12abc", "" }) {
        // Fractional and whole-number attributes are both covered. 1e400 exceeds the largest
        // double, 12abc has text after a number, and an empty value holds no number at all.
        for (const char* attr : { "stepPerLength", "detachedChildrenLengthDecay", "childrenMaxCount", "initialBranchCount" }) {
            auto a = PlainDescription();
            a[attr] = v;
            engine.log.clear();
            CLightningEffect fx;
            EXPECT_FALSE(LoadInto(fx, a)) << attr << "=\"" << v << '"';
            // Counts only lines that name the file, line, element and attribute, so other messages
            // may be logged beside it. Exactly one is wanted: a problem must be neither silent nor
            // reported twice.
            size_t lines = 0;
            for (const std::string& l : engine.log)
                lines += l.find(std::string("fx.lfx:1: <lightningFX ") + attr + "=\"") != std::string::npos;
            EXPECT_EQ(lines, 1u) << attr << "=\"" << v << '"';
        }
    }
    // Steps that are not above 0 are refused by their own rule, also logged.
    for (const char* v : { "0", "-1e300" }) {
        engine.log.clear();
        CLightningEffect fx;
        auto a = PlainDescription();
        a["brushPointStep"] = v;
        EXPECT_FALSE(LoadInto(fx, a)) << v;
        // -1e300 is finite and passes as a number, so the line has to come from the rule about
        // steps. Here the whole log is counted, so no second message may follow.
        ASSERT_EQ(engine.log.size(), 1u) << v;
        EXPECT_NE(engine.log[0].find("brushPointStep=\""), std::string::npos) << engine.log[0];
    }
    // A huge step is a bolt of five points.
    CLightningEffect fx;
    LoadPlain(fx, { { "stepPerLength", "1e300" } });
    fx.Start(0, 0, 1000, 0, 0);
    ASSERT_EQ(fx.bolts.size(), 1u);
    // 1000 / 1e300 rounds down to no points at all, and the minimum of five lifts it.
    EXPECT_EQ(fx.bolts[0]->pointCount, 5);
}

TEST_F(LightningTest, PointsBranchesAndBrushPointsAreBounded)
{
    // 1e-3 pixels a point on a 1000-pixel path asked for a million points.
    {
        CLightningEffect fx;
        LoadPlain(fx, { { "stepPerLength", "1e-3" } });
        fx.Start(0, 100, 1000, 100, 0);
        ASSERT_EQ(fx.bolts.size(), 1u);
        const CLightningBolt& b = *fx.bolts[0];
        // The limit widens the spacing instead of cutting the bolt short, as the distance of the
        // last point shows.
        EXPECT_EQ(b.pointCount, CLightningEffect::kMaxBoltPoints);
        EXPECT_EQ(b.points.size(), size_t(CLightningEffect::kMaxBoltPoints));
        EXPECT_NEAR(b.points.back().distance, 1000.0, 1e-9) << "the points still span the whole path";
    }
    // A negative length decay made every detached branch longer than its parent.
    {
        CLightningEffect fx;
        // A decay of -9 would multiply the length by 1 - (-9) = 10 each generation. The count
        // decay of 0 keeps one branch allowed at each level, and the long life keeps the chain
        // whole while it is walked.
        LoadPlain(fx, { { "childrenDetachedProbability", "1000" },
                        { "childrenMaxDetachedGenerations", "3" },
                        { "childrenMaxDetachedCount", "1" },
                        { "childrenMaxDetachedCountDecay", "0" },
                        { "detachedChildrenLifeSpanMin", "100" },
                        { "detachedChildrenLifeSpanMax", "100" },
                        { "detachedChildrenLengthDecay", "-9" } });
        fx.Start(0, 100, 400, 100, 0);
        for (int i = 0; i < 4; ++i)
            fx.Update(0.04);
        const CLightningBolt* b = fx.bolts[0].get();
        int generations = 0;
        while (!b->detachedChildren.empty()) {
            const CLightningBolt* child = b->detachedChildren[0].get();
            EXPECT_LE(child->length, b->length + 1e-9) << "generation " << child->generation;
            b = child;
            ++generations;
        }
        // Shows that the walk really went three levels deep; without it a bolt that grew no
        // branches would pass.
        EXPECT_EQ(generations, 3);
    }
    // Branches that always sprout, never die and know no generation limit
    // grew by the thousand each frame; the effect keeps its bound.
    {
        CLightningEffect fx;
        LoadPlain(fx, { { "childrenProbability", "1000" },
                        { "childrenDetachedProbability", "1000" },
                        { "childrenMaxGenerations", "1e9" },
                        { "childrenMaxDetachedGenerations", "1e9" },
                        { "childrenMaxCount", "1e9" },
                        { "childrenMaxDetachedCount", "1e9" },
                        { "childrenMaxCountDecay", "-1" },
                        { "childrenLifeSpanMin", "1e6" },
                        { "childrenLifeSpanMax", "1e6" },
                        { "detachedChildrenLifeSpanMin", "1e6" },
                        { "detachedChildrenLifeSpanMax", "1e6" },
                        { "detachedChildrenLengthDecay", "0" },
                        { "initialBranchCount", "1000000000" } });
        fx.Start(0, 100, 400, 100, 0);
        // Start is asked for a billion bolts and has to stop at the limit instead of trying to
        // allocate them.
        EXPECT_EQ(fx.liveBolts, CLightningEffect::kMaxBolts) << "main bolts count against the bound too";
        EXPECT_EQ(fx.bolts.size(), size_t(CLightningEffect::kMaxBolts));
        // Bolts are dropped straight from the vector, without a call to the effect, so the live
        // count has to follow their destruction. Otherwise no places would come free and no branch
        // could grow.
        fx.bolts.resize(2); // room for branches
        EXPECT_EQ(fx.liveBolts, 2);
        for (int i = 0; i < 30; ++i)
            fx.Update(0.04);
        // Thirty updates fill the places again with branches from the two remaining bolts,
        // reaching the bound exactly and not passing it.
        EXPECT_EQ(fx.liveBolts, CLightningEffect::kMaxBolts);
        fx.bolts.clear();
        EXPECT_EQ(fx.liveBolts, 0) << "every bolt gives its place back, branches included";
    }
    // One faded segment of 1e5 pixels drew 333,302 brush points.
    {
        CLightningEffect fx;
        LoadPlain(fx);
        engine.quads.clear();
        HandBolt(fx, { { 0, 0, 1, 0.01 }, { 1e5, 0, 0, 0.5 } })->Render(1.0, 0, 0);
        // At a step of 0.3 this segment is far over the limit of 1000 steps, and it falls back to
        // one point instead of a shortened run. A plain segment over the limit draws none.
        EXPECT_EQ(engine.quads.size(), 1u) << "only its first brush point";
        engine.quads.clear();
        // Just within the bound: 1000 steps of 10 after the first point.
        HandBolt(fx, { { 0, 0, 1, 1 }, { 10009, 0, 0, 0.5 } })->Render(1.0, 0, 0);
        EXPECT_EQ(engine.quads.size(), 1001u);
    }
}
