/*
 * Draws pictures and text through the real engine into a recording device and checks the vertices,
 * colours and states that arrive there. The fixture writes a 200 by 100 picture to the program
 * folder, starts the engine and loads the picture through a resource cache. Frame wraps a drawing
 * in one scene and hands back the recorded draws, and Corner picks a quad's corners out of its
 * triangle list. Each test ends with a check that the device was not misused.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/recording_device.h"
#include "services/resources/font.h"
#include "services/resources/resource_cache.h"
#include "services/resources/texture.h"
#include "support/test_support.h"
#include "tools/bake/atlas/png_image.h"

namespace {

const double kPi = 3.14159265358979323846;

// Pictures and fonts from files on disk, drawn by the engine into the
// recording device.
class TextureDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(BakeEncodePng(BakeImage(200, 100, 0xFF336699u), &png, nullptr));
        // The file has to be in place before the cache asks for it further down; the engine must
        // be initiated before the device is fetched.
        env.programDir.Write("graph/pic.png", png);
        e = env.CreateEngine();
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->System_Initiate());
        dev = Recording_Device();
        ASSERT_NE(dev, nullptr);
        cache = std::make_unique<CResourceCache>();
        picture = cache->GetTexture("graph\\pic.png", false);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, 200.0);
    }
    void TearDown() override
    {
        // The cache goes first, while the engine still exists, so that misuse during its release
        // is counted too. The device is null when SetUp stopped early.
        cache.reset();
        if (dev) {
            EXPECT_EQ(dev->misuses, 0) << dev->lastMisuse;
        }
    }

    // Runs the drawing in one scene and gives the draws it made.
    template <class F>
    const std::vector<RecordedDraw>& Frame(F draw)
    {
        // The result refers to the device's own record of the last frame, so a test should finish
        // with one result before it calls Frame again.
        EXPECT_TRUE(e->Gfx_BeginScene());
        draw();
        e->Gfx_EndScene();
        return dev->lastFrame;
    }

    // Corner i (top-left, top-right, bottom-right, bottom-left) of quad q of
    // a draw: the quad's triangles are (0, 1, 2) and (2, 3, 0).
    static const RecordedVertex& Corner(const RecordedDraw& d, int q, int i)
    {
        // A quad is six vertices in the order 0, 1, 2, 2, 3, 0, so corner 3 sits at position 4.
        // Corner 3 of quad 1 is vertex 6 + 4 = 10.
        static const int index[4] = {0, 1, 2, 4};
        return d.vertices[static_cast<size_t>(q * 6 + index[i])];
    }

    HeadlessEnv env;
    Engine* e = nullptr;
    RecordingDevice* dev = nullptr;
    std::unique_ptr<CResourceCache> cache;
    CTexture* picture = nullptr;
};

TEST_F(TextureDrawTest, AlphaZeroOrANullPictureDrawsNothing)
{
    const auto& none = Frame([&] {
        picture->Render(10, 10, 0.0, 1.0, 0.0, false);
        CTexture::Render(nullptr, 10, 10, 1.0, 1.0, 0.0, false);
        CTexture::Render(cache->GetTexture("graph\\missing.png", false), 10, 10, 1.0, 1.0, 0.0, false);
    });
    EXPECT_TRUE(none.empty());

    const auto& half = Frame([&] { picture->Render(10, 10, 0.5, 1.0, 0.0, false); });
    ASSERT_EQ(half.size(), 1u);
    ASSERT_EQ(half[0].vertices.size(), 6u);
    // Half of 255 is 127.5, which rounds up to 128, or 0x80; the colour itself stays white.
    for (const RecordedVertex& v : half[0].vertices)
        EXPECT_EQ(v.col, 0x80FFFFFFu);
    EXPECT_EQ(half[0].texture[0], picture->texture);
}

TEST_F(TextureDrawTest, ClippingAtTheScreenEdgesCutsTheTextureCoordinates)
{
    // The u values are shares of the picture, scaled by tx1 below because the texture may be
    // larger than the picture. At x = -50 a quarter of the 200 pixels is cut off; at 1266 only 100
    // fit before the edge at 1366, which leaves half.
    struct Case {
        const char* what;
        double x;
        float left, right, uLeft, uRight;
    } cases[] = {
        {"left edge", -50, 0, 150, 0.25f, 1.0f},
        {"right edge", 1266, 1266, 1366, 0.0f, 0.5f},
        {"inside", 500, 500, 700, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const auto& draws = Frame([&] { picture->Render(c.x, 40, 1.0, 1.0, 0.0, false); });
        ASSERT_EQ(draws.size(), 1u) << c.what;
        const RecordedDraw& d = draws[0];
        EXPECT_FLOAT_EQ(Corner(d, 0, 0).x, c.left) << c.what;
        EXPECT_FLOAT_EQ(Corner(d, 0, 1).x, c.right) << c.what;
        EXPECT_FLOAT_EQ(Corner(d, 0, 0).u0, c.uLeft * picture->tx1) << c.what;
        EXPECT_FLOAT_EQ(Corner(d, 0, 1).u0, c.uRight * picture->tx1) << c.what;
        EXPECT_FLOAT_EQ(Corner(d, 0, 2).y, 140.0f) << c.what;
    }
}

TEST_F(TextureDrawTest, RotatedPictureWithAHotSpotHasTheExpectedCorners)
{
    // Hot spot at the middle of the left edge, scale 0.5, a quarter turn:
    // the picture hangs down from (x, y + 25), 50 wide and 100 tall.
    picture->SetHotSpot(0.0, 0.5);
    const auto& draws = Frame([&] { picture->Render(300, 200, 1.0, 0.5, kPi / 2, true); });
    ASSERT_EQ(draws.size(), 1u);
    // The hot spot lands on (300, 225). The top-left corner lies 25 above it, and a clockwise
    // quarter turn puts it 25 to the right, at (325, 225).
    const float expected[4][2] = {{325, 225}, {325, 325}, {275, 325}, {275, 225}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(Corner(draws[0], 0, i).x, expected[i][0], 1e-3) << "corner " << i;
        EXPECT_NEAR(Corner(draws[0], 0, i).y, expected[i][1], 1e-3) << "corner " << i;
    }
    // Additive: the destination blend factor is one.
    EXPECT_EQ(draws[0].RenderState(GFXRS_DESTBLEND), static_cast<uint32_t>(GFXBLEND_ONE));
}

TEST_F(TextureDrawTest, TextOfOneFontIsOneDraw)
{
    std::vector<uint8_t> table(CFont::kTableSize, 0);
    // Lays 94 glyphs out in cells of 8 by 8, sixteen to a row: glyph 17 gets 8 and 8. They need
    // six rows, which is why the picture is 128 by 48. No value exceeds 120, so one byte holds
    // each.
    for (int k = 0; k < 94; ++k) {
        table[k * 8 + 0] = static_cast<uint8_t>((k % 16) * 8);
        table[k * 8 + 2] = static_cast<uint8_t>((k / 16) * 8);
        table[k * 8 + 4] = 8;
        table[k * 8 + 6] = 8;
    }
    std::vector<uint8_t> png;
    ASSERT_TRUE(BakeEncodePng(BakeImage(128, 48, 0xFFFFFFFFu), &png, nullptr));
    env.programDir.Write("fonts/f.png", png);
    env.programDir.Write("fonts/f.fnt", table);
    env.programDir.Write("fonts/fonts.xml", std::string("<font name=\"F\" tex=\"f.png\" fnt=\"f.fnt\"/>"));
    ASSERT_TRUE(cache->LoadFonts());
    CFont* font = cache->GetFont("F");
    ASSERT_NE(font, nullptr);
    const auto& draws = Frame([&] { font->RenderAlpha(10, 10, "Hello there", 1.0, 1.0, -1); });
    ASSERT_EQ(draws.size(), 1u);
    // The text has eleven characters, but the space makes no quad.
    EXPECT_EQ(draws[0].primitiveCount, 20) << "ten glyphs, two triangles each";
    EXPECT_EQ(draws[0].texture[0], font->texture);
}

} // namespace
