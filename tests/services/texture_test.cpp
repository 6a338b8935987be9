#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "services/resources/matrix3.h"
#include "services/resources/resource_loaders.h"
#include "services/resources/texture.h"
#include "support/resource_test_engine.h"

namespace {

const double kPi = 3.14159265358979323846;

// A 200 by 100 picture in a texture padded to 256 by 128.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.AddFile("pic.png", FakeImage(200, 100));
        handle = engine.Texture_Load("pic.png");
        picture = std::make_unique<CTexture>(handle);
    }

    // The corners of the only quad drawn.
    void ExpectCorners(const double expected[4][2], const char* what)
    {
        // Exactly one quad is required before the loop reads it, so a caller must clear the list
        // between two draws. Corners run clockwise from the picture's own top-left, also when it
        // is turned.
        ASSERT_EQ(engine.quads.size(), 1u) << what;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(engine.quads[0].v[i].x, expected[i][0], 1e-3) << what << ", corner " << i;
            EXPECT_NEAR(engine.quads[0].v[i].y, expected[i][1], 1e-3) << what << ", corner " << i;
        }
    }

    // Declared before the picture, so it is destroyed after it and the handle's engine outlives
    // the picture.
    ResourceTestEngine engine;
    HTEXTURE handle = 0;
    std::unique_ptr<CTexture> picture;
};

TEST_F(TextureTest, WholeTextureUsesTheImagePartOfThePaddedTexture)
{
    EXPECT_EQ(picture->width, 200.0);
    EXPECT_EQ(picture->height, 100.0);
    EXPECT_FLOAT_EQ(picture->tx0, 0.0f);
    // The far coordinates stop where the image ends: 200 / 256 is 0.78125. Going on to 1.0 would
    // show the padding.
    EXPECT_FLOAT_EQ(picture->tx1, 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(picture->ty1, 100.0f / 128.0f);
    double w = 0, h = 0;
    picture->GetSize(&w, &h);
    EXPECT_EQ(w, 200.0);
    EXPECT_EQ(h, 100.0);
    // Either output may be left out; this call only has to return.
    picture->GetSize(nullptr, nullptr);
}

TEST_F(TextureTest, AlphaBecomesTheColourByte)
{
    // Alpha is scaled to a byte and rounded, and nothing is drawn when the byte is 0: 0.001 gives
    // 0.255 and so 0, while 0.5 gives 127.5 and so 128. Values above 1 are held at 255. NaN needs
    // its own row because it compares false with everything, so a test for alpha <= 0 alone would
    // let it through.
    struct Case {
        double alpha;
        bool drawn;
        uint32_t colour;
    } cases[] = {
        {0.0, false, 0},
        {-0.25, false, 0},
        {std::numeric_limits<double>::quiet_NaN(), false, 0},
        {0.001, false, 0}, // rounds to byte 0
        {0.5, true, 0x80FFFFFFu},
        {1.0, true, 0xFFFFFFFFu},
        {1.5, true, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        engine.quads.clear();
        picture->Render(10, 20, c.alpha, 1.0, 0.0, false);
        ASSERT_EQ(engine.quads.size(), c.drawn ? 1u : 0u) << "alpha " << c.alpha;
        if (!c.drawn)
            continue;
        for (const engineVertex& v : engine.quads[0].v)
            EXPECT_EQ(v.col, c.colour) << "alpha " << c.alpha;
        EXPECT_EQ(engine.quads[0].v[0].z, 0.0f);
    }
}

TEST_F(TextureTest, NullAndEmptyPicturesDrawNothing)
{
    CMatrix3 identity;
    CTexture::Render(nullptr, 0, 0, 1.0, 1.0, 0.0, false);
    CTexture::RenderQuad(nullptr, identity, 1.0, false);
    CTexture::RenderPart(nullptr, 0, 0, 1.0, 0, 1, 0, 1);
    CTexture empty(0);
    EXPECT_EQ(empty.width, 0.0);
    // A negative x with no width reaches over the left edge. A cut worked out as a share of the
    // width would divide by zero here, and the same holds for scale 0 below.
    empty.Render(-10, 0, 1.0, 1.0, 0.0, false);
    empty.RenderQuad(identity, 1.0, false);
    empty.RenderPart(0, 0, 1.0, 0, 1, 0, 1);
    picture->Render(-10, 0, 1.0, 0.0, 0.0, false); // scale 0
    EXPECT_TRUE(engine.quads.empty());
}

TEST_F(TextureTest, BlendModes)
{
    picture->Render(0, 0, 1.0, 1.0, 0.0, false);
    picture->Render(0, 0, 1.0, 1.0, 0.0, true);
    picture->RenderPart(0, 0, 1.0, 0, 1, 0, 1);
    ASSERT_EQ(engine.quads.size(), 3u);
    EXPECT_EQ(engine.quads[0].blend, BLEND_ALPHABLEND);
    // Additive drawing is the absence of the alpha-blend flag, hence 0.
    EXPECT_EQ(engine.quads[1].blend, 0);
    EXPECT_EQ(engine.quads[2].blend, BLEND_ALPHABLEND) << "a part is always alpha-blended";
    EXPECT_EQ(engine.quads[0].tex, handle);
}

TEST_F(TextureTest, UnturnedPicturesAreClippedToTheScreenWidth)
{
    const float full = 200.0f / 256.0f;
    struct Case {
        double x;
        // Cuts are measured in screen pixels and carried over to the texture as a share of the
        // drawn width. At x = -50 it is 50 / 200 = 0.25 off the left; at 1266 the visible 100 /
        // 200 leaves 0.5 on the right. At 1166 the right edge is exactly 1366, so the full range
        // stays.
        float left, right;   // expected screen edges
        float tLeft, tRight; // expected texture coordinates
    } cases[] = {
        {100, 100, 300, 0.0f, full},
        {-50, 0, 150, 0.25f * full, full},
        {1266, 1266, 1366, 0.0f, 0.5f * full},
        {1166, 1166, 1366, 0.0f, full}, // touching the edge is not cut
    };
    for (const Case& c : cases) {
        engine.quads.clear();
        picture->Render(c.x, 30, 1.0, 1.0, 0.0, false);
        ASSERT_EQ(engine.quads.size(), 1u) << "x " << c.x;
        const engineQuad& q = engine.quads[0];
        EXPECT_FLOAT_EQ(q.v[0].x, c.left) << "x " << c.x;
        EXPECT_FLOAT_EQ(q.v[3].x, c.left) << "x " << c.x;
        EXPECT_FLOAT_EQ(q.v[1].x, c.right) << "x " << c.x;
        EXPECT_FLOAT_EQ(q.v[2].x, c.right) << "x " << c.x;
        EXPECT_FLOAT_EQ(q.v[0].tx, c.tLeft) << "x " << c.x;
        EXPECT_FLOAT_EQ(q.v[1].tx, c.tRight) << "x " << c.x;
        // No vertical clipping.
        EXPECT_FLOAT_EQ(q.v[0].y, 30.0f);
        EXPECT_FLOAT_EQ(q.v[2].y, 130.0f);
        EXPECT_FLOAT_EQ(q.v[2].ty, 100.0f / 128.0f);
    }
    // Both edges at once, scaled: 400 wide from -100 to 1666 is cut to the screen.
    engine.quads.clear();
    // At scale 10 the picture is 2000 wide and runs from -100 to 1900. The left cut is 100 / 2000
    // = 0.05 and the right edge falls at 1466 / 2000 = 0.733 of the picture.
    picture->Render(-100, 0, 1.0, 10.0, 0.0, false);
    ASSERT_EQ(engine.quads.size(), 1u);
    EXPECT_FLOAT_EQ(engine.quads[0].v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(engine.quads[0].v[1].x, 1366.0f);
    EXPECT_FLOAT_EQ(engine.quads[0].v[0].tx, 0.05f * full);
    EXPECT_FLOAT_EQ(engine.quads[0].v[1].tx, (1366.0f + 100.0f) / 2000.0f * full);
    // Wholly off either side: nothing.
    engine.quads.clear();
    // The limits themselves count as outside: the first picture ends exactly at 0 and the second
    // begins exactly at 1366.
    picture->Render(-200, 0, 1.0, 1.0, 0.0, false);
    picture->Render(1366, 0, 1.0, 1.0, 0.0, false);
    EXPECT_TRUE(engine.quads.empty());
}

TEST_F(TextureTest, TurnedPicturesTurnAboutTheirCentreUnclipped)
{
    // A quarter turn at x = -50: the 200 by 100 box centred on (50, 80)
    // becomes 100 by 200, turned clockwise, and is not clipped.
    picture->Render(-50, 30, 1.0, 1.0, kPi / 2, false);
    // The top-left corner starts 100 left of the centre and 50 above it. The turn makes that 50
    // right and 100 above, which is (100, -20).
    const double expected[4][2] = {{100, -20}, {100, 180}, {0, 180}, {0, -20}};
    ExpectCorners(expected, "quarter turn");
    // Texture coordinates stay with their corners, so the image turns with the box.
    EXPECT_FLOAT_EQ(engine.quads[0].v[0].tx, 0.0f);
    EXPECT_FLOAT_EQ(engine.quads[0].v[1].tx, 200.0f / 256.0f);
}

TEST_F(TextureTest, HotSpotPicturesTurnAboutTheirHotSpot)
{
    // Hot spots are given as shares of the picture's size: (0.5, 0.5) is 100 right and 50 down, so
    // drawing at (100, 200) turns about (200, 250).
    picture->SetHotSpot(0.5, 0.5);
    picture->Render(100, 200, 1.0, 1.0, kPi / 2, false);
    // The centre stays at (200, 250).
    const double centre[4][2] = {{250, 150}, {250, 350}, {150, 350}, {150, 150}};
    ExpectCorners(centre, "centre hot spot");

    engine.quads.clear();
    // With the hot spot in the corner, scaling grows the picture right and down only: 200 by 100
    // becomes 400 by 200 from (100, 200).
    picture->SetHotSpot(0.0, 0.0);
    picture->Render(100, 200, 1.0, 2.0, 0.0, false);
    const double scaled[4][2] = {{100, 200}, {500, 200}, {500, 400}, {100, 400}};
    ExpectCorners(scaled, "top-left hot spot, scale 2");

    // A hot spot at the right edge's middle, scale 0.5, a half turn: the
    // picture lies to the left of and flipped about (x + 100, y + 25).
    engine.quads.clear();
    picture->SetHotSpot(1.0, 0.5);
    picture->Render(0, 0, 1.0, 0.5, kPi, true);
    // The hot spot's offset shrinks with the scale, from (200, 50) to (100, 25). The top-left
    // corner, 100 left and 25 above it, goes to the opposite side at (200, 50).
    const double flipped[4][2] = {{200, 50}, {100, 50}, {100, 0}, {200, 0}};
    ExpectCorners(flipped, "right hot spot, half turn");
    EXPECT_EQ(engine.quads[0].blend, 0);
}

TEST_F(TextureTest, RenderQuadMapsTheCornersThroughTheMatrix)
{
    CMatrix3 scale, move, m;
    scale.SetScale(0.5f, 2.0f);
    move.SetTranslation(10.0f, 20.0f);
    // The order matters: the far corner (200, 100) is scaled to (100, 200) and then moved to (110,
    // 220). Moving first would scale the offset as well and put the near corner at (5, 40).
    CMatrix3::Multiply(scale, move, m);
    picture->RenderQuad(m, 0.5, false);
    const double expected[4][2] = {{10, 20}, {110, 20}, {110, 220}, {10, 220}};
    ExpectCorners(expected, "scale then move");
    EXPECT_EQ(engine.quads[0].v[0].col, 0x80FFFFFFu);
}

TEST_F(TextureTest, RenderPartCutsPositionAndCoordinates)
{
    // The shares come as left, right, top, bottom. The part keeps its place within the whole
    // picture rather than starting at (10, 20): left is 10 + 0.25 * 200 = 60 and top is 20 + 0.5 *
    // 100 = 70.
    picture->RenderPart(10, 20, 1.0, 0.25, 0.75, 0.5, 1.0);
    const double expected[4][2] = {{60, 70}, {160, 70}, {160, 120}, {60, 120}};
    ExpectCorners(expected, "middle half, bottom half");
    const engineQuad& q = engine.quads[0];
    EXPECT_FLOAT_EQ(q.v[0].tx, 0.25f * 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(q.v[1].tx, 0.75f * 200.0f / 256.0f);
    EXPECT_FLOAT_EQ(q.v[0].ty, 0.5f * 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(q.v[2].ty, 100.0f / 128.0f);
}

TEST(TextureRegion, CoordinatesOverThePaddedAtlas)
{
    // Coordinates are divided by the whole texture's 128 by 64: the left is 16 / 128 = 0.125, the
    // right (16 + 48) / 128 = 0.5 and the bottom (32 + 16) / 64 = 0.75.
    CTexture region(7, 16, 32, 48, 16, 128, 64);
    EXPECT_TRUE(region.region);
    EXPECT_EQ(region.x, 16.0);
    EXPECT_EQ(region.width, 48.0);
    EXPECT_FLOAT_EQ(region.tx0, 0.125f);
    EXPECT_FLOAT_EQ(region.ty0, 0.5f);
    EXPECT_FLOAT_EQ(region.tx1, 0.5f);
    EXPECT_FLOAT_EQ(region.ty1, 0.75f);
}

TEST(TextureClearRect, StepsRowsByTheRealWidthAndStaysInside)
{
    ResourceTestEngine engine;
    // A width of 5 is no power of two, so stepping rows by a padded width would clear the wrong
    // pixels.
    HTEXTURE mask = engine.Texture_Create(5, 4);
    CTexture picture(mask);
    // Reaches past every edge: only columns 1..4 of rows 0..1 are inside.
    picture.ClearRect(1, -3, 1366, 2);
    const std::vector<uint32_t>& px = engine.textures[mask].pixels;
    ASSERT_EQ(px.size(), 20u);
    // The right and bottom limits are exclusive: bottom 2 clears rows 0 and 1 and leaves row 2.
    // Pixels outside the rectangle keep the full white they were created with.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(px[y * 5 + x], (y < 2 && x >= 1) ? 0u : 0xFFFFFFFFu) << x << "," << y;
    EXPECT_EQ(engine.textures[mask].locks, 0) << "unlocked again";

    // An empty or inverted rectangle, and a texture that cannot be locked.
    picture.ClearRect(3, 3, 3, 4);
    picture.ClearRect(4, 3, 2, 4);
    engine.failLocks = true;
    picture.ClearRect(0, 0, 5, 4);
    // Pixel 19 is column 4 of row 3, the last one. The final rectangle covers it, so it would be 0
    // had the failed lock been ignored.
    EXPECT_EQ(engine.textures[mask].pixels[19], 0xFFFFFFFFu);
}

TEST(Matrix3, ProductAppliesTheLeftMatrixFirst)
{
    CMatrix3 scale, move, a, b;
    scale.SetScale(2.0f, 3.0f);
    move.SetTranslation(1.0f, 1.0f);
    // Scaling first takes (1, 1) to (2, 3) and then to (3, 4); moving first takes it to (2, 2) and
    // then to (4, 6).
    CMatrix3::Multiply(scale, move, a);
    CMatrix3::Multiply(move, scale, b);
    float x, y;
    a.Transform(1.0f, 1.0f, &x, &y);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    b.Transform(1.0f, 1.0f, &x, &y);
    EXPECT_FLOAT_EQ(x, 4.0f);
    EXPECT_FLOAT_EQ(y, 6.0f);
    // The result may be one of the factors.
    CMatrix3::Multiply(a, a, a);
    a.Transform(0.0f, 0.0f, &x, &y);
    EXPECT_FLOAT_EQ(x, 3.0f);
    EXPECT_FLOAT_EQ(y, 4.0f);
    CMatrix3 copy;
    copy = b;
    // The third row holds the translation: a move of 1 in y followed by a scale of 3 leaves 3.
    EXPECT_EQ(copy.m[2][1], 3.0f);
}

TEST(Matrix3, RotationAboutAPointKeepsThePoint)
{
    CMatrix3 r;
    r.SetRotationAbout(static_cast<float>(kPi / 2), 10.0f, 20.0f);
    float x, y;
    r.Transform(10.0f, 20.0f, &x, &y);
    EXPECT_NEAR(x, 10.0f, 1e-5);
    EXPECT_NEAR(y, 20.0f, 1e-5);
    // Clockwise on a screen whose y points down: right of the point goes below it.
    r.Transform(11.0f, 20.0f, &x, &y);
    EXPECT_NEAR(x, 10.0f, 1e-5);
    EXPECT_NEAR(y, 21.0f, 1e-5);
}

// Scene animations over a stand-in scene of a set number of frames.
struct AnimScene {
    int frames;
};
// Global because the render function below captures nothing; SetUp empties it so that no test sees
// another's lines.
std::vector<std::string> g_renders;

class SceneAnimationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_renders.clear();
        // Both functions must be in place before the animation is used, since its scene pointer
        // really leads to an AnimScene. This one casts it back, and the render function ignores
        // it.
        g_resourceLoaders.sceneFrameCount = [](const CScene2D* s) {
            return reinterpret_cast<const AnimScene*>(s)->frames;
        };
        g_resourceLoaders.renderScene = [](CScene2D*, int frame, double alpha, double x, double y, double angle,
                                           bool mirror, double scale) {
            g_renders.push_back(std::to_string(frame) + " " + std::to_string(alpha) + " " + std::to_string(x) + " " +
                                std::to_string(y) + " " + std::to_string(angle) + " " + (mirror ? "m" : "-") + " " +
                                std::to_string(scale));
        };
        anim.scene = reinterpret_cast<CScene2D*>(&scene);
    }
    // Puts default loaders back, so that later tests do not call these functions with other
    // scenes.
    void TearDown() override { g_resourceLoaders = CResourceLoaders(); }

    AnimScene scene{10};
    CSceneAnimation anim;
};

TEST_F(SceneAnimationTest, ConstructedDefaults)
{
    CSceneAnimation fresh;
    EXPECT_EQ(fresh.scene, nullptr);
    EXPECT_EQ(fresh.frame, 0);
    EXPECT_TRUE(fresh.loop);
    EXPECT_DOUBLE_EQ(fresh.frameDuration, 1.0 / 30.0);
    EXPECT_EQ(fresh.mirror, 0);
}

TEST_F(SceneAnimationTest, FifteenFrameDurationsOverTenFrames)
{
    // Fifteen steps over ten frames end at 15 - 10 = 5 when looping and stop at the last frame, 9,
    // when not. A thirtieth of a second has no exact binary value, so the 30 fps rows also check
    // that rounding does not lose a step.
    struct Case {
        double fps;
        bool loop;
        int expected;
    } cases[] = {{4, true, 5}, {4, false, 9}, {30, true, 5}, {30, false, 9}};
    for (const Case& c : cases) {
        // SetFps has to come before SetLoop, because it turns looping on again. It also returns to
        // frame 0, which gives each case a fresh start.
        anim.SetFps(c.fps);
        anim.SetLoop(c.loop);
        anim.Update(15.0 / c.fps);
        EXPECT_EQ(anim.frame, c.expected) << c.fps << " fps, loop " << c.loop;
    }
}

TEST_F(SceneAnimationTest, StepsFrameByFrameAndKeepsTheRemainder)
{
    anim.SetFps(4); // 0.25 s per frame
    anim.Update(0.125);
    EXPECT_EQ(anim.frame, 0);
    anim.Update(0.125);
    EXPECT_EQ(anim.frame, 1);
    // The step of 0.375 is one frame of 0.25 with 0.125 left over, which waits in elapsed for the
    // next update. These values are exact in binary.
    anim.Update(0.375);
    EXPECT_EQ(anim.frame, 2);
    EXPECT_DOUBLE_EQ(anim.elapsed, 0.125);
    // A huge step over a tiny duration ends at once.
    anim.SetFps(1e9);
    // This spans about 1e15 frames, far too many to count off one at a time. Rounding decides
    // which frame comes out, so only the range is checked.
    anim.Update(1e6);
    EXPECT_GE(anim.frame, 0);
    EXPECT_LT(anim.frame, 10);
}

TEST_F(SceneAnimationTest, ZeroOrNegativeFrameRatesStandStill)
{
    anim.SetFps(0);
    anim.Update(100.0);
    EXPECT_EQ(anim.frame, 0);
    anim.SetFps(-5);
    anim.Update(100.0);
    EXPECT_EQ(anim.frame, 0);
    // Set directly, past SetFps, so Update itself has to refuse it: taking away a negative
    // duration would make the elapsed time grow without end.
    anim.frameDuration = -0.1;
    anim.Update(1.0);
    EXPECT_EQ(anim.frame, 0);
    // SetFps restarts and turns looping back on.
    anim.SetFps(4);
    anim.SetLoop(false);
    // Four frames forward, so that the return to 0 below can be seen.
    anim.Update(1.0);
    anim.SetFps(4);
    EXPECT_EQ(anim.frame, 0);
    EXPECT_TRUE(anim.loop);
}

TEST_F(SceneAnimationTest, RenderPassesTheFrameAndMirror)
{
    anim.frame = 3;
    anim.mirror = 1;
    anim.Render(0.0, 1, 2, 0.5, 2.0);
    EXPECT_TRUE(g_renders.empty()) << "alpha 0 draws nothing";
    anim.Render(0.5, 1, 2, 0.5, 2.0);
    ASSERT_EQ(g_renders.size(), 1u);
    // The frame comes from the animation, and its integer mirror arrives as a bool, logged as m.
    // The scale is passed last, after the mirror.
    EXPECT_EQ(g_renders[0], "3 0.500000 1.000000 2.000000 0.500000 m 2.000000");
    // Without a scene neither call may reach the loaders: the frame count function would read
    // through a null pointer, and the log must stay at one line.
    CSceneAnimation empty;
    empty.Render(1.0, 0, 0, 0, 1);
    empty.Update(1.0);
    EXPECT_EQ(g_renders.size(), 1u);
}

} // namespace
