/*
 * Checks how live particles become textured quads: corner positions, texture coordinates, packed
 * colour, blend mode, order and clipping. The fixture skips emission by placing particles straight
 * into the system's pool, then renders and reads the quads that the fake engine collected. Render
 * looks at the description again on each call, so tests change its fields between renders without
 * setting it anew. The last test goes the whole way instead, from emission through the real engine
 * to the draws seen by a recording device.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "effects/particle_system.h"
#include "services/resources/texture.h"
#include "platform/headless/recording_device.h"
#include "support/resource_test_engine.h"
#include "support/test_support.h"

namespace {

// Particles drawn into an engine that records every quad, with a region
// of an atlas as the texture: (8, 4) 16 by 8 of 64 by 32.
class ParticleDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        desc.texture = &tex;
        desc.ParticleHotX = 4;
        desc.ParticleHotY = 2;
        desc.ParticleWidth = 16;
        desc.ParticleHeight = 8;
        desc.BlendMode = 6; // the depth-write bit never reaches the quads
        // Must not be negative, since a negative start red turns particles white.
        desc.ColorStartR = 0.5f;
        ps.SetDesc(&desc);
    }

    // Places a particle without any emission or random draw. The pool and liveCount are kept
    // separately, so both have to be advanced here. The reset clears age, spin and angle, which
    // leaves the quad unturned. The default size 2 makes the 16 by 8 quad 32 by 16 and moves the
    // hot spot from (4, 2) to (8, 4).
    CParticle& Add(float x, float y, float size = 2)
    {
        CParticle* p = ps.pool.Alloc();
        *p = CParticle {};
        p->x = x;
        p->y = y;
        p->size = size;
        p->r = 1;
        p->g = 0.5f;
        p->b = 0.25f;
        p->a = 0.5f;
        ++ps.liveCount;
        return *p;
    }

    // Declared first and so destroyed last, after the texture and the particle system.
    ResourceTestEngine engine;
    CTexture tex { 77, 8, 4, 16, 8, 64, 32 };
    CParticleDesc desc;
    CParticleSystem ps;
};

// Compares corners in drawing order: top left, top right, bottom right, bottom left for an
// unturned quad. The default tolerance of 0 demands exact values.
void ExpectCorners(const engineQuad& q, const float (&xy)[4][2], float tol = 0)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(q.v[i].x, xy[i][0], tol) << "corner " << i;
        EXPECT_NEAR(q.v[i].y, xy[i][1], tol) << "corner " << i;
    }
}

} // namespace

TEST_F(ParticleDrawTest, UnturnedQuadAroundTheHotSpot)
{
    Add(100, 50);
    ps.Render(1.0);
    ASSERT_EQ(engine.quads.size(), 1u);
    const engineQuad& q = engine.quads[0];
    // The scaled hot spot (8, 4) lands on the particle: left is 100 - 8 = 92, top is 50 - 4 = 46,
    // and the far corner is 32 and 16 further on.
    const float corners[4][2] = { { 92, 46 }, { 124, 46 }, { 124, 62 }, { 92, 62 } };
    ExpectCorners(q, corners);
    // The region divided by the whole atlas: 8 / 64 = 0.125 to 24 / 64 = 0.375 across, 4 / 32 =
    // 0.125 to 12 / 32 = 0.375 down.
    const float uv[4][2] = { { 0.125f, 0.125f }, { 0.375f, 0.125f }, { 0.375f, 0.375f }, { 0.125f, 0.375f } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.v[i].tx, uv[i][0]);
        EXPECT_EQ(q.v[i].ty, uv[i][1]);
        EXPECT_EQ(q.v[i].z, 0.0f);
        // Channels are cut down, not rounded: 0.5 * 255 = 127.5 becomes 127 and 0.25 * 255 = 63.75
        // becomes 63.
        EXPECT_EQ(q.v[i].col, 0x7FFF7F3Fu) << "a 127, r 255, g 127, b 63";
    }
    EXPECT_EQ(q.tex, 77u);
    EXPECT_EQ(q.blend, 2);
}

TEST_F(ParticleDrawTest, TurnedBySpinPlusAngle)
{
    CParticle& p = Add(100, 50);
    p.spin = 1.0f;
    p.angle = 0.5707964f; // a quarter turn together
    ps.Render(1.0);
    ASSERT_EQ(engine.quads.size(), 1u);
    // (cx, cy) turns to (-cy, cx).
    const float corners[4][2] = { { 104, 42 }, { 104, 74 }, { 88, 74 }, { 88, 42 } };
    ExpectCorners(engine.quads[0], corners, 1e-4f);
}

TEST_F(ParticleDrawTest, ColourRules)
{
    struct Case {
        const char* name;
        float startR;
        float r, b, a;
        double alpha;
        // The caller's alpha is multiplied in before clamping: 4 * 0.5 = 2 is cut to full opacity,
        // where clamping first would leave 0.5 and give 7F. White replaces the colour channels but
        // keeps the particle's alpha.
        uint32_t col;
    } cases[] = {
        { "plain", 0.5f, 1, 0.25f, 0.5f, 1.0, 0x7FFF7F3Fu },
        { "faded by the caller", 0.5f, 1, 0.25f, 0.5f, 0.5, 0x3FFF7F3Fu },
        { "white when the start red is negative", -1, 0.25f, 0.25f, 0.5f, 1.0, 0x7FFFFFFFu },
        { "channels clamped", 0.5f, 1.5f, -0.25f, 1.25f, 1.0, 0xFFFF7F00u },
        { "alpha clamped under a caller's alpha", 0.5f, 1, 0.25f, 4.0f, 0.5, 0xFFFF7F3Fu },
    };
    for (const Case& c : cases) {
        engine.quads.clear();
        // Empties the pool, or the previous case's particle would be drawn as well.
        ps.Stop(true);
        desc.ColorStartR = c.startR;
        CParticle& p = Add(10, 10);
        p.r = c.r;
        p.b = c.b;
        p.a = c.a;
        ps.Render(c.alpha);
        ASSERT_EQ(engine.quads.size(), 1u) << c.name;
        EXPECT_EQ(engine.quads[0].v[0].col, c.col) << c.name << std::hex << " got " << engine.quads[0].v[0].col;
    }
}

TEST_F(ParticleDrawTest, NothingAtAlphaZeroOrWithoutTexture)
{
    Add(10, 10);
    ps.Render(0.0);
    EXPECT_TRUE(engine.quads.empty());
    desc.texture = nullptr;
    ps.Render(1.0);
    EXPECT_TRUE(engine.quads.empty());
}

TEST_F(ParticleDrawTest, OldestFirstWithOffsetAndScales)
{
    Add(10, 20, 1);
    Add(30, 40, 1);
    // The scales are independent: positionScale moves the particle, sizeScale shrinks the quad and
    // its hot spot, and the offset is added unscaled. For the first particle, x is 10 * 2 + 5 = 25
    // and the left edge 25 - 2 = 23.
    ps.offset = { 5, 6 };
    ps.positionScale = 2;
    ps.sizeScale = 0.5f;
    ps.Render(1.0);
    ASSERT_EQ(engine.quads.size(), 2u);
    // Position 2 x + offset, quad half the size: hot spot (2, 1), 8 by 4.
    const float first[4][2] = { { 23, 45 }, { 31, 45 }, { 31, 49 }, { 23, 49 } };
    const float second[4][2] = { { 63, 85 }, { 71, 85 }, { 71, 89 }, { 63, 89 } };
    ExpectCorners(engine.quads[0], first);
    ExpectCorners(engine.quads[1], second);
}

TEST_F(ParticleDrawTest, ClippedDrawing)
{
    ps.clip = true;
    ps.clipLeft = 0;
    ps.clipTop = 0;
    ps.clipRight = 100;
    ps.clipBottom = 100;
    struct Case {
        const char* name;
        float x, y;
        bool drawn;
        float x1, y1, x2, y2;
        // Cutting a quad cuts its texture by the same share. At x 100 the quad spans 92 to 124 and
        // keeps 8 of 32 pixels, so u ends at 0.125 + 0.25 / 4 = 0.1875. At x 108 its left edge is
        // exactly 100, which already counts as outside.
        float u0, v0, u1, v1;
    } cases[] = {
        { "inside, unturned", 50, 50, true, 42, 46, 74, 62, 0.125f, 0.125f, 0.375f, 0.375f },
        { "cut at the right", 100, 50, true, 92, 46, 100, 62, 0.125f, 0.125f, 0.1875f, 0.375f },
        { "cut at the top left", 4, 2, true, 0, 0, 28, 14, 0.15625f, 0.15625f, 0.375f, 0.375f },
        { "on the right edge", 108, 50, false, 0, 0, 0, 0, 0, 0, 0, 0 },
        { "beyond the bottom", 50, 140, false, 0, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        engine.quads.clear();
        ps.Stop(true);
        CParticle& p = Add(c.x, c.y);
        p.spin = 1; // ignored while clipping
        ps.Render(1.0);
        if (!c.drawn) {
            EXPECT_TRUE(engine.quads.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(engine.quads.size(), 1u) << c.name;
        const engineQuad& q = engine.quads[0];
        const float corners[4][2] = { { c.x1, c.y1 }, { c.x2, c.y1 }, { c.x2, c.y2 }, { c.x1, c.y2 } };
        ExpectCorners(q, corners, 1e-5f);
        EXPECT_FLOAT_EQ(q.v[0].tx, c.u0) << c.name;
        EXPECT_FLOAT_EQ(q.v[0].ty, c.v0) << c.name;
        EXPECT_FLOAT_EQ(q.v[2].tx, c.u1) << c.name;
        EXPECT_FLOAT_EQ(q.v[2].ty, c.v1) << c.name;
    }
}

// Through the real engine into the recording graphics device: the quads of
// one system share texture and blend mode, so they batch into draws of at
// most 1000 quads.
TEST(ParticleDrawDevice, FullSystemBatchesIntoTwoDraws)
{
    HeadlessEnv env;
    Engine* engine = env.StartEngine();
    ASSERT_NE(engine, nullptr);
    HTEXTURE handle = engine->Texture_Create(16, 16);
    ASSERT_NE(handle, 0u);
    CTexture tex(handle);
    CParticleDesc desc;
    desc.texture = &tex;
    desc.Lifetime = -1;
    // 20000 a second for an eighth of a second asks for 2500 particles, more than the pool holds,
    // so the system ends up full at 1500.
    desc.nEmission = 20000;
    desc.ParticleLifeMin = desc.ParticleLifeMax = 10;
    desc.SizeStart = desc.SizeEnd = 1;
    desc.ParticleWidth = desc.ParticleHeight = 16;
    desc.ColorStartR = desc.ColorStartG = desc.ColorStartB = desc.ColorStartA = 1;
    desc.ColorEndR = desc.ColorEndG = desc.ColorEndB = desc.ColorEndA = 1;
    desc.BlendMode = BLEND_ALPHABLEND;
    CParticleSystem ps;
    ps.SetDesc(&desc);
    ps.FireAt(683, 384);
    ps.Update(0.125f);
    ASSERT_EQ(ps.liveCount, 1500);

    ASSERT_TRUE(engine->Gfx_BeginScene());
    ps.Render(1.0);
    engine->Gfx_EndScene();
    RecordingDevice* dev = Recording_Device();
    ASSERT_NE(dev, nullptr);
    // 1500 quads split into a full batch of 1000 and a rest of 500.
    ASSERT_EQ(dev->lastFrame.size(), 2u);
    EXPECT_EQ(dev->lastFrame[0].primitiveCount, 2000) << "1000 quads, two triangles each";
    EXPECT_EQ(dev->lastFrame[1].primitiveCount, 1000);
    for (const RecordedDraw& d : dev->lastFrame) {
        EXPECT_TRUE(d.indexed);
        EXPECT_EQ(d.texture[0], handle);
    }
    // The first particle's quad leads the first draw: its corners are 16
    // pixels apart around its position.
    const std::vector<RecordedVertex>& v = dev->lastFrame[0].vertices;
    ASSERT_GE(v.size(), 6u);
    // Pool order is drawing order, so the pool's first entry is the one to compare with.
    const CParticle& first = ps.pool[ps.pool.First()];
    EXPECT_FLOAT_EQ(v[0].x, first.x);
    EXPECT_FLOAT_EQ(v[0].y, first.y);
    EXPECT_FLOAT_EQ(v[1].x, first.x + 16);
    engine->Texture_Free(handle);
}
