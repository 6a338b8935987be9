/*
 * Checks the drawing layer of the bake tools, from signed shape distances up to image files and
 * ready-made pieces. The pixel tests draw onto a small Image through FillShape, Blend or the kit
 * functions and then read single pixels back with At. The file tests write into a TempDir and
 * compare bytes or decoded pixels. No test depends on another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "support/test_support.h"
#include "tools/bake/draw/image.h"
#include "tools/bake/draw/paint.h"
#include "tools/bake/recipe/recipe.h"

using namespace bake;

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(BakeDraw, ShapeDistances)
{
    struct Case {
        const char* what;
        Shape shape;
        float x, y, distance;
    };
    // Distances are signed: negative inside, positive outside. The rounded corner has its arc
    // centre at (5, 5), so (0, 0) lies sqrt(50) from it and about 2.07 outside a radius of 5. The
    // outer polygon point (13, 14) is 3 and 4 away from the corner (10, 10), hence 5. Growing adds
    // to the radius (7 - (4 + 2) = 1), and scaling by 2 about the origin moves the centre from 10
    // to 20 and doubles the radius to 8.
    const Case cases[] = {
        {"rect centre", Shape::RoundRect(0, 0, 20, 10, 0), 10, 5, -5},
        {"rect right of it", Shape::RoundRect(0, 0, 20, 10, 0), 23, 5, 3},
        {"rounded corner", Shape::RoundRect(0, 0, 20, 20, 5), 0, 0, std::sqrt(50.0f) - 5},
        {"circle inside", Shape::Circle(10, 10, 4), 10, 10, -4},
        {"circle outside", Shape::Circle(10, 10, 4), 10, 17, 3},
        {"square polygon inside", Shape::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 5, 2, -2},
        {"square polygon outside", Shape::Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 13, 14, 5},
        {"grown circle", Shape::Circle(0, 0, 4).Grown(2), 7, 0, 1},
        {"moved circle", Shape::Circle(0, 0, 4).Moved(10, 0), 10, 0, -4},
        {"scaled circle", Shape::Circle(10, 0, 4).Scaled(2, 0, 0), 20, 0, -8},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.shape.Distance(c.x, c.y), c.distance, 1e-3f) << c.what;
    // Two points enclose no area, and a rectangle of zero width has none either; both must count
    // as empty.
    EXPECT_TRUE(Shape::Polygon({{0, 0}, {1, 1}}).IsEmpty());
    EXPECT_TRUE(Shape::RoundRect(0, 0, 0, 5, 1).IsEmpty());
}

TEST(BakeDraw, FillCoversWholePixelsAndAntialiasesEdges)
{
    Image img(8, 4);
    // Whole pixels 2..5 across, and the right edge through the middle of pixel 6.
    FillShape(img, Shape::RoundRect(2, 0, 4.5f, 4, 0), Gradient::Solid(Color(1, 0, 0)));
    // The left edge sits exactly on the boundary between pixels 1 and 2, so neither may show a
    // trace of antialiasing.
    EXPECT_FLOAT_EQ(img.At(1, 1).a, 0.0f);
    EXPECT_FLOAT_EQ(img.At(2, 1).a, 1.0f);
    EXPECT_FLOAT_EQ(img.At(5, 1).a, 1.0f);
    EXPECT_NEAR(img.At(6, 1).a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(img.At(7, 1).a, 0.0f);
    EXPECT_FLOAT_EQ(img.At(3, 2).r, 1.0f);
}

TEST(BakeDraw, BlendingComposesStraightAlpha)
{
    Image img(1, 1);
    img.Blend(0, 0, Color(1, 0, 0, 0.5f));
    img.Blend(0, 0, Color(0, 0, 1, 0.5f));
    const Color& c = img.At(0, 0);
    // Half-transparent blue over half-transparent red gives an alpha of 0.5 + 0.5 * 0.5 = 0.75.
    // Blue contributes 0.5 of that and red 0.25, and straight alpha means that each channel is
    // divided by the total, giving about 0.667 and 0.333.
    EXPECT_NEAR(c.a, 0.75f, 1e-5f);
    EXPECT_NEAR(c.b, 0.5f / 0.75f, 1e-5f);
    EXPECT_NEAR(c.r, 0.25f / 0.75f, 1e-5f);
    // Outside the canvas nothing happens and nothing breaks.
    img.Blend(-1, 0, Color(1, 1, 1));
    img.Add(0, 5, Color(1, 1, 1));
}

TEST(BakeDraw, GradientStops)
{
    Gradient g = Gradient::Linear(Point{0, 0}, Point{10, 0}, Color(0, 0, 0), Color(1, 1, 1));
    // The stop splits the ramp in two. At x = 7.5 the position is halfway between red at 0.5 and
    // white at 1, so green has risen to 0.5.
    g.Stop(0.5f, Color(1, 0, 0));
    // Points before the start or past the end take the end colours; the ramp is not extrapolated.
    EXPECT_FLOAT_EQ(g.At(-5, 0).r, 0.0f);
    EXPECT_FLOAT_EQ(g.At(5, 0).r, 1.0f);
    EXPECT_FLOAT_EQ(g.At(5, 0).g, 0.0f);
    EXPECT_NEAR(g.At(7.5f, 0).g, 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(g.At(99, 0).b, 1.0f);
    Gradient r = Gradient::Radial(Point{0, 0}, 10, Color(1, 1, 1), Color(0, 0, 0));
    // Half the radius is halfway from the white centre to the black rim.
    EXPECT_NEAR(r.At(0, 5).r, 0.5f, 1e-5f);
}

TEST(BakeDraw, NoiseIsSeededAndTilesAcrossItsPeriod)
{
    // The fifth argument is the seed. The same arguments must give exactly the same value, and
    // changing only the seed from 9 to 10 must change it.
    EXPECT_EQ(FractalNoise(3.5f, 7.25f, 16, 4, 9), FractalNoise(3.5f, 7.25f, 16, 4, 9));
    EXPECT_NE(FractalNoise(3.5f, 7.25f, 16, 4, 9), FractalNoise(3.5f, 7.25f, 16, 4, 10));
    // The last argument is the period, so shifting x by 64 must land on the same value. 63.9 sits
    // just before the seam, where a missing wrap would show.
    for (float x : {0.0f, 5.5f, 31.0f, 63.9f})
        EXPECT_FLOAT_EQ(FractalNoise(x, 12.0f, 16, 3, 4, 64), FractalNoise(x + 64, 12.0f, 16, 3, 4, 64)) << x;
    float n = FractalNoise(100.3f, 40.1f, 8, 5, 2);
    EXPECT_GE(n, 0.0f);
    EXPECT_LE(n, 1.0f);
}

TEST(BakeDraw, PngRoundTripAndSameBytesEveryTime)
{
    TempDir dir;
    Image img(5, 3);
    FillShape(img, Shape::Circle(2.5f, 1.5f, 1.7f), Gradient::Solid(Color(0.2f, 0.6f, 1.0f, 0.8f)));
    ASSERT_TRUE(WritePng(dir.File("a.png"), img));
    ASSERT_TRUE(WritePng(dir.File("b.png"), img));
    std::string a = ReadAll(dir.File("a.png"));
    // Two writes of one picture must agree byte for byte, so that a repeated bake does not change
    // files.
    EXPECT_EQ(a, ReadAll(dir.File("b.png")));
    // Colour type 6 (RGBA) at byte 25 of the header; no time chunk.
    ASSERT_GT(a.size(), 26u);
    // A PNG starts with an 8-byte signature, then 4 bytes of chunk length, 4 of chunk name, 4 of
    // width, 4 of height and 1 of bit depth; that puts the colour type at offset 25.
    EXPECT_EQ(uint8_t(a[25]), 6);
    EXPECT_EQ(a.find("tIME"), std::string::npos);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadPngRgba8(dir.File("a.png"), &w, &h, &rgba));
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    // Both sides are 8-bit values, so the comparison can be exact even though the image holds
    // floats.
    EXPECT_EQ(rgba, img.ToRgba8());

    // An opaque picture is stored without alpha.
    Image opaque(2, 2, Color(1, 0.5f, 0, 1));
    ASSERT_TRUE(WritePng(dir.File("c.png"), opaque));
    // Colour type 2 is plain RGB.
    EXPECT_EQ(uint8_t(ReadAll(dir.File("c.png"))[25]), 2);
    Image back;
    ASSERT_TRUE(ReadPng(dir.File("c.png"), &back));
    EXPECT_FLOAT_EQ(back.At(1, 1).a, 1.0f);
    EXPECT_FALSE(ReadPng(dir.File("missing.png"), &back));
}

TEST(BakeDraw, JpegRoundTrip)
{
    TempDir dir;
    Image img(32, 16, Color(0.8f, 0.4f, 0.1f, 1));
    ASSERT_TRUE(WriteJpeg(dir.File("a.jpg"), img, 90));
    ASSERT_TRUE(WriteJpeg(dir.File("b.jpg"), img, 90));
    EXPECT_EQ(ReadAll(dir.File("a.jpg")), ReadAll(dir.File("b.jpg")));
    Image back;
    ASSERT_TRUE(ReadJpeg(dir.File("a.jpg"), &back));
    ASSERT_EQ(back.Width(), 32);
    ASSERT_EQ(back.Height(), 16);
    // JPEG is lossy, so a channel may drift by 0.03, which is between 7 and 8 steps of 255.
    EXPECT_NEAR(back.At(10, 8).r, 0.8f, 0.03f);
    EXPECT_NEAR(back.At(10, 8).b, 0.1f, 0.03f);
    TempDir junk;
    junk.Write("x.jpg", "not a jpeg");
    EXPECT_FALSE(ReadJpeg(junk.File("x.jpg"), &back));
    // An image without a size has nothing to encode, and the writer must say so.
    EXPECT_FALSE(WriteJpeg(dir.File("empty.jpg"), Image(), 90));
}

TEST(BakeDraw, ColoursAsRecipesWriteThem)
{
    struct Case {
        const char* text;
        bool ok;
        Color c;
    };
    // Taken from the palette itself, so that changing the house gold does not break the
    // expectations below.
    Color gold = HousePalette().at("gold");
    // Six hex digits give an opaque colour and eight add the alpha at the end, where 80 is 128 of
    // 255. A name after @ may carry a fade after a slash; a fade of 2 or an empty one is refused,
    // as are wrong digit counts, bad digits and bare names.
    const Case cases[] = {
        {"#FF8000", true, Color(1, 128 / 255.0f, 0, 1)},
        {"#00ff0080", true, Color(0, 1, 0, 128 / 255.0f)},
        {"@gold", true, gold},
        {"@gold/0.5", true, gold.Fade(0.5f)},
        {"#12345", false, {}},
        {"#GG0000", false, {}},
        {"red", false, {}},
        {"@nosuch", false, {}},
        {"@gold/2", false, {}},
        {"@gold/", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Color out;
        EXPECT_EQ(ParseColour(c.text, nullptr, &out), c.ok) << c.text;
        // The output is compared only for text that should parse; nothing is expected of it after
        // a refusal.
        if (c.ok) {
            EXPECT_NEAR(out.r, c.c.r, 1e-5f) << c.text;
            EXPECT_NEAR(out.g, c.c.g, 1e-5f) << c.text;
            EXPECT_NEAR(out.b, c.c.b, 1e-5f) << c.text;
            EXPECT_NEAR(out.a, c.c.a, 1e-5f) << c.text;
        }
    }
}

TEST(BakeDraw, KitPiecesStayInsideTheirBoxes)
{
    // A gem, a tile and a panel draw inside (and a little shadow below)
    // their boxes and leave the far corners of the canvas untouched.
    Image img(120, 120);
    Gem(img, GemCut::Star, 30, 30, 40, Color(1, 0, 0));
    Tile(img, Rect{70, 10, 40, 40}, Color(0, 0, 1), 6);
    Panel(img, Rect{10, 70, 100, 30}, PanelStyle{});
    // Each probe is the middle of a piece: the gem is placed by its centre, while the tile's is 70
    // + 40 / 2 and 10 + 40 / 2, and the panel's is 10 + 100 / 2 and 70 + 30 / 2.
    EXPECT_GT(img.At(30, 30).a, 0.99f);
    EXPECT_GT(img.At(90, 30).a, 0.99f);
    EXPECT_GT(img.At(60, 85).a, 0.99f);
    EXPECT_EQ(img.At(0, 119).a, 0.0f);
    EXPECT_EQ(img.At(119, 119).a, 0.0f);
    EXPECT_EQ(img.At(119, 0).a, 0.0f);
}
