/*
 * The find-the-difference pictures. Each picture is painted from one
 * function; a bit of the variant switches one difference on, so the maker
 * can paint the picture with and without each difference and keep only the
 * pixels that change.
 */
#include <cmath>
#include <tuple>

#include "tools/bake/hog/objects.h"
#include "tools/bake/hog/scene_parts.h"
#include "tools/bake/hog/scenes.h"

namespace bake::hog {

namespace {

// cx and cy are the middle of the prop, while a Pen is given the top left corner of its box, so
// half the size comes off both. The mushroom at 230, 640 with size 46 gets the box 207..253 by
// 617..663. The prop has its own pen, which leaves the ink of the scene's pen alone. The result of
// DrawObject is dropped: a kind without a drawing paints nothing and says nothing.
void Prop(Image& img, const char* kind, float cx, float cy, float size)
{
    Pen pen(img, cx - size / 2, cy - size / 2, size);
    DrawObject(kind, pen);
}

// Bits count from 0 at the low end, so variant 5 (binary 101) switches on differences 0 and 2. The
// bit must stay below 32, the width of the variant.
bool On(uint32_t variant, int bit)
{
    return (variant >> bit) & 1u;
}

// The shapes are given in picture pixels around the centre, with s as the scale; the wings reach
// 0.56 * s to either side, about 19 pixels for s = 34. The body comes last so that it covers the
// seam where the wings meet.
void Butterfly(Pen& p, float cx, float cy, float s, const Color& c)
{
    p.Part(Shape::Ellipse(cx - s * 0.28f, cy - s * 0.12f, s * 0.28f, s * 0.22f), c);
    p.Part(Shape::Ellipse(cx + s * 0.28f, cy - s * 0.12f, s * 0.28f, s * 0.22f), c);
    p.Part(Shape::Ellipse(cx - s * 0.2f, cy + s * 0.18f, s * 0.18f, s * 0.14f), Shade(c, 0.85f));
    p.Part(Shape::Ellipse(cx + s * 0.2f, cy + s * 0.18f, s * 0.18f, s * 0.14f), Shade(c, 0.85f));
    p.Part(Shape::RoundRect(cx - s * 0.05f, cy - s * 0.3f, s * 0.1f, s * 0.6f, s * 0.05f), Hex(0x3A2A20));
}

// The bird looks left. The tail is painted before the body, which hides its root; beak and tail
// both reach 0.62 * s from the centre, so s = 44 takes about 27 pixels on either side.
void Bird(Pen& p, float cx, float cy, float s, const Color& c)
{
    p.Part(Shape::Polygon({{cx + s * 0.3f, cy}, {cx + s * 0.62f, cy - s * 0.14f}, {cx + s * 0.55f, cy + s * 0.1f}}), Shade(c, 0.8f));
    p.Part(Shape::Ellipse(cx, cy, s * 0.36f, s * 0.24f), c);
    p.Part(Shape::Circle(cx - s * 0.3f, cy - s * 0.2f, s * 0.18f), c);
    p.Part(Shape::Polygon({{cx - s * 0.46f, cy - s * 0.24f}, {cx - s * 0.62f, cy - s * 0.18f}, {cx - s * 0.46f, cy - s * 0.12f}}),
        Hex(0xF0A020));
    p.Flat(Shape::Circle(cx - s * 0.33f, cy - s * 0.24f, s * 0.04f), Hex(0x1A1A1A));
    p.Flat(Shape::Ellipse(cx + s * 0.05f, cy - s * 0.02f, s * 0.2f, s * 0.1f), Shade(c, 0.8f));
}

// ---------------------------------------------------------------------------
// The garden: a cottage behind its fence, flower beds, an apple tree.

constexpr int kGardenDifferences = 7;

// Paints from back to front, with the On checks standing at the layer where their difference
// belongs. Whatever is painted outside those checks has to come out the same for every variant, or
// it would show up as a difference too. The bits used here are 0 to 6, which must agree with
// kGardenDifferences.
void Garden(Image& img, uint32_t v)
{
    // With its box at 0, 0 and a size of 100, one pen unit is one pixel. Only so can p.Line and
    // p.Ring, which count in pen units, share coordinates with shapes that are given in pixels.
    Pen p(img, 0, 0, 100);
    const float W = float(img.Width()), H = float(img.Height());
    FillShape(img, Shape::RoundRect(0, 0, W, 360, 0), Gradient::Vertical(Rect{0, 0, W, 360}, Hex(0x6AAEE8), Hex(0xD8EEF6)));
    FillShape(img, Shape::Circle(590, 80, 40), Gradient::Solid(Hex(0xFFF0A0)));
    GlowSpot(img, 590, 80, 120, Hex(0xFFF6C0, 0.4f));
    Cloud(p, 120, 70, 110);
    Cloud(p, 380, 120, 80);
    if (On(v, 0))
        Cloud(p, 250, 40, 70);
    // Hills and the lawn.
    FillShape(img, Shape::Ellipse(160, 380, 320, 90), Gradient::Solid(Hex(0x8AC06A)));
    FillShape(img, Shape::Ellipse(560, 370, 260, 80), Gradient::Solid(Hex(0x7AB45A)));
    // The lawn starts at 360, where the sky ends, and is painted after the hills: their ellipses
    // reach down to 470 and 450, and this cuts them off at the horizon.
    FillShape(img, Shape::RoundRect(0, 360, W, H - 360, 0), Gradient::Vertical(Rect{0, 360, W, H - 360}, Hex(0x6AB04A), Hex(0x3E8A32)));
    NoiseFill(img, Rect{0, 360, W, H - 360}, Hex(0x000000, 0), Hex(0xB8E080, 0.25f), 26, 3, 5);

    // The cottage, a little left of the middle, and the apple tree beside it.
    const float hx = -30, tx = -60;
    // The numbers of the cottage are written before the shift by hx, and those of the tree before
    // the shift by tx, so a new detail needs the same term to stay attached. The wall, written as
    // 200..480, really stands at 170..450.
    p.Part(Shape::RoundRect(200 + hx, 220, 280, 190, 2), Hex(0xF2E2C0));
    p.Part(Shape::Polygon({{180 + hx, 226}, {340 + hx, 110}, {500 + hx, 226}}), Hex(0xB8502E));
    // Five rows of tiles, at y 140 to 212. The roof widens by about 1.38 pixels per side for each
    // pixel down (160 over 116), and the factor 1.35 keeps the line ends just inside its edge.
    for (float y = 140; y < 226; y += 18)
        p.Line(340 + hx - (y - 110) * 1.35f, y, 340 + hx + (y - 110) * 1.35f, y, 1.5f, Hex(0x8A3A20));
    p.Part(Shape::RoundRect(410 + hx, 120, 34, 70, 2), Hex(0xA8583A));
    // Three puffs, each 22 higher, 10 further right and 4 larger in radius than the one before:
    // radius 12 at 400, 104, then 16 at 410, 82, then 20 at 420, 60.
    if (On(v, 1)) {
        for (int k = 0; k < 3; ++k)
            FillShape(img, Shape::Circle(430 + hx + float(k) * 10, 104 - float(k) * 22, 12 + float(k) * 4),
                Gradient::Solid(Hex(0xE8E8EC, 0.8f)));
    }
    // This difference swaps a colour instead of adding a shape; the outline of the door is the
    // same in both variants.
    Color door = On(v, 2) ? Hex(0x3A6AB0) : Hex(0xA83A2A);
    p.Part(Shape::RoundRect(310 + hx, 310, 60, 100, 4), door);
    p.Flat(Shape::Circle(358 + hx, 362, 4), Hex(0xE8C040));
    // x is the left edge of a pane 58 wide. The bars cross in its middle (x + 29 and 280 + 29 =
    // 309), and the box below sticks out 6 on both sides, hence 70.
    for (float x : {224.0f + hx, 400.0f + hx}) {
        p.Part(Shape::RoundRect(x, 280, 58, 58, 2), Hex(0xA8D8F0));
        p.Line(x + 29, 280, x + 29, 338, 3, Hex(0xF2F2F2));
        p.Line(x, 309, x + 58, 309, 3, Hex(0xF2F2F2));
        p.Part(Shape::RoundRect(x - 6, 336, 70, 12, 2), Hex(0x8A5A30));
    }
    // Flowers in the right window box.
    if (On(v, 3))
        for (int k = 0; k < 4; ++k)
            Flower(p, 408 + hx + float(k) * 16, 332, 6, Hex(k % 2 ? 0xF6C83A : 0xE84A6A));

    // The trunk goes before the crown, whose lowest circle reaches down to 326 and hides the
    // trunk's flat top at 250.
    p.Part(Shape::Polygon({{560 + tx, 450}, {600 + tx, 450}, {592 + tx, 250}, {570 + tx, 250}}), Hex(0x7A4E28));
    for (auto [dx, dy, r] : {std::tuple{580.0f, 190.0f, 80.0f}, {520.0f, 240.0f, 62.0f}, {640.0f, 240.0f, 60.0f},
             {580.0f, 260.0f, 66.0f}})
        p.Part(Shape::Circle(dx + tx, dy, r), Hex(0x4E9A3A));
    for (auto [x, y] : {std::pair{540.0f, 200.0f}, {610.0f, 170.0f}, {630.0f, 250.0f}, {560.0f, 270.0f}})
        p.Part(Shape::Circle(x + tx, y, 10), Hex(0xD8302A));
    // The extra apple lies at 450, 250, on the left circle of the crown (centre 460, 240, radius
    // 62), so it has to follow the crown.
    if (On(v, 4))
        p.Part(Shape::Circle(510 + tx, 250, 10), Hex(0xD8302A));

    // The fence and the path.
    FillShape(img, Shape::Polygon({{270, 690}, {350, 690}, {342, 412}, {288, 412}}), Gradient::Solid(Hex(0xD8C8A0)));
    // A picket is 22 wide and the next starts 34 further on. Those at x 278, 312 and 346 are
    // skipped to open the fence for the path; the left rail ends at 266, the right edge of the
    // picket at 244.
    for (float x = 6; x < W; x += 34) {
        if (x > 262 && x < 350)
            continue;
        p.Part(Shape::Polygon({{x, 470}, {x + 22, 470}, {x + 22, 420}, {x + 11, 406}, {x, 420}}), Hex(0xF6F2E8));
    }
    p.Part(Shape::RoundRect(0, 430, 266, 10, 2), Hex(0xE8E2D4));
    p.Part(Shape::RoundRect(350, 430, W - 350, 10, 2), Hex(0xE8E2D4));
    // The belly ends near y 410, a little below the picket tip at 119, 406, so the bird seems to
    // perch there. It must be painted after the fence.
    if (On(v, 5))
        Bird(p, 120, 400, 44, Hex(0x4A8AD0));

    // Flower beds in front.
    Dice dice(11);
    // The first 13 flowers go to the left bed and the other 13 to the right, leaving the middle to
    // the path. The seed is fixed and the two draws per flower depend on no bit; a draw placed
    // inside an On check would move the flowers after it.
    for (int k = 0; k < 26; ++k) {
        float x = k < 13 ? dice.Range(20, 280) : dice.Range(400, 660);
        float y = dice.Range(500, 560);
        static const uint32_t petals[] = {0xE84A6A, 0xF6C83A, 0xF2F0E8, 0xB070D0, 0xF08A3A};
        p.Line(x, y, x, y + 30, 2.5f, Hex(0x2E6A22));
        Flower(p, x, y, 8, Hex(petals[k % 5]));
    }
    // A bench, a watering can and a mushroom or two.
    p.Part(Shape::RoundRect(440, 600, 180, 14, 3), Hex(0x9A6232));
    p.Part(Shape::RoundRect(452, 612, 10, 44, 2), Hex(0x5C3518));
    p.Part(Shape::RoundRect(598, 612, 10, 44, 2), Hex(0x5C3518));
    p.Part(Shape::RoundRect(440, 566, 180, 12, 3), Hex(0x9A6232));
    p.Part(Shape::RoundRect(70, 610, 70, 56, 8), Hex(0x6A9A8A));
    p.Part(Shape::Polygon({{140, 620}, {186, 598}, {190, 606}, {142, 634}}), Hex(0x6A9A8A));
    p.Ring(105, 608, 18, 5, Hex(0x6A9A8A));
    Prop(img, "mushroom", 230, 640, 46);
    // The second mushroom's box, 247..281, overlaps the first one's, 207..253, by 6 pixels, and
    // being painted later it lies in front.
    if (On(v, 6))
        Prop(img, "mushroom", 264, 652, 34);
    Butterfly(p, 470, 500, 34, Hex(0xF08AC0));
    Cat(p, 560, 600, 80, Hex(0x4A4A52));
    Vignette(img, 0.2f);
}

// ---------------------------------------------------------------------------
// The village: a street of houses at the waterside.

constexpr int kVillageDifferences = 7;

// Works like Garden, with bits 0 to 6 matching kVillageDifferences. The houses and the street meet
// at y 560, a number repeated in several places that have to move together.
void Village(Image& img, uint32_t v)
{
    Pen p(img, 0, 0, 100);
    const float W = float(img.Width()), H = float(img.Height());
    FillShape(img, Shape::RoundRect(0, 0, W, 330, 0), Gradient::Vertical(Rect{0, 0, W, 330}, Hex(0xF0A870), Hex(0xFCE6C0)));
    FillShape(img, Shape::Circle(120, 110, 36), Gradient::Solid(Hex(0xFFF4D0)));
    Cloud(p, 480, 70, 100, 0.9f);
    Cloud(p, 620, 140, 70, 0.8f);
    if (On(v, 0))
        for (int k = 0; k < 3; ++k)
            Gull(p, 260 + float(k) * 40, 70 + float(k % 2) * 16, 14);
    FillShape(img, Shape::RoundRect(0, 300, W, 80, 0), Gradient::Vertical(Rect{0, 300, W, 80}, Hex(0x3A7AB0), Hex(0x2A5A8A)));
    // The glints are scattered by remainders instead of dice, so they are the same for every
    // variant. Glint 13 starts at x = 689 % 683 = 6 and y = 310 + 221 % 60 = 351; y stays within
    // 310..369, inside the water.
    for (int k = 0; k < 24; ++k)
        p.Line(float((k * 53) % 683), 310 + float((k * 17) % 60), float((k * 53) % 683) + 30, 310 + float((k * 17) % 60), 2,
            Hex(0xFFFFFF, 0.35f));

    // The houses along the street.
    struct HouseSpec {
        // x is the left edge and h the height of the wall above the ground line at 560, so a house
        // 230 high has its upper windows at 560 - 230 + 30 = 360.
        float x, w, h;
        uint32_t wall, roof;
    };
    const HouseSpec houses[] = {{10, 150, 230, 0xF2D28A, 0x8A3A2A}, {168, 130, 270, 0xE8A8A0, 0x5A4A6A},
        {306, 160, 210, 0xA8C8E0, 0x8A3A2A}, {474, 190, 250, 0xF2F0E8, 0x3A5A7A}};
    for (int i = 0; i < 4; ++i) {
        const HouseSpec& h = houses[i];
        Color roof = Hex(h.roof);
        if (i == 2 && On(v, 1))
            roof = Hex(0x3A7A4A);
        House(p, h.x, 560, h.w, h.h, Hex(h.wall), roof);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col) {
                // The columns sit 22 in from either wall: 76 is both margins plus the window's own
                // 32. In the first house, at x 10 and 150 wide, the windows start at 32 and 106,
                // and the second ends at 138, 22 short of the wall at 160.
                float wx = h.x + 22 + float(col) * (h.w - 76), wy = 560 - h.h + 30 + float(row) * 80;
                bool lit = i == 3 && row == 0 && col == 1 && On(v, 2);
                p.Part(Shape::RoundRect(wx, wy, 32, 44, 3), lit ? Hex(0xFFE080) : Hex(0x5A7A9A));
                p.Line(wx + 16, wy, wx + 16, wy + 44, 2, Hex(0xF2F2F2));
                // The sense is reversed here: setting the bit takes away a shutter, the one at the
                // lower left window of the second house.
                if (!(i == 1 && row == 1 && col == 0 && On(v, 3)))
                    p.Part(Shape::RoundRect(wx - 10, wy, 9, 44, 2), Hex(0x3A6A4A));
            }
        p.Part(Shape::RoundRect(h.x + h.w / 2 - 20, 490, 40, 70, 3), Hex(0x7A4422));
    }
    // A shop sign and an awning.
    p.Part(Shape::Polygon({{474, 470}, {664, 470}, {680, 500}, {458, 500}}), Hex(0xD8402E));
    for (float x = 470; x < 670; x += 40)
        p.Flat(Shape::Polygon({{x, 472}, {x + 20, 472}, {x + 22, 498}, {x - 2, 498}}), Hex(0xF6F0E6));
    p.Part(Shape::RoundRect(543, 424, 54, 28, 4), On(v, 4) ? Hex(0x3A6AB0) : Hex(0xC89A3A));

    // The street.
    FillShape(img, Shape::RoundRect(0, 560, W, H - 560, 0), Gradient::Solid(Hex(0xB8A890)));
    // The remainder of y by 44 alternates between 38 and 16 as y grows by 22, so rows start at x
    // 16 and -6 in turn. That shifts them by half a stone, as in a brick wall.
    for (float y = 566; y < H; y += 22)
        for (float x = float(int(y) % 44) - 22; x < W; x += 44)
            StrokeShape(img, Shape::RoundRect(x, y, 42, 20, 5), 1.5f, Gradient::Solid(Hex(0x8A7A64)));
    // Lamps, barrels, a cart, a dog.
    for (float x : {160.0f, 460.0f}) {
        // x is the left edge of the post, 8 wide; the lamp and its roof are centred on x + 4.
        p.Part(Shape::RoundRect(x, 420, 8, 180, 2), Hex(0x3A3A44));
        p.Part(Shape::RoundRect(x - 10, 400, 28, 30, 4), Hex(0xFFE8A0));
        p.Part(Shape::Polygon({{x - 14, 402}, {x + 22, 402}, {x + 4, 386}}), Hex(0x3A3A44));
    }
    Barrel(p, 60, 640, 70, 90);
    if (On(v, 5))
        Barrel(p, 120, 650, 60, 76);
    p.Part(Shape::RoundRect(260, 590, 170, 60, 6), Hex(0x9A6232));
    for (float x : {290.0f, 400.0f}) {
        p.Ring(x, 660, 24, 6, Hex(0x5C3518));
        p.Line(x - 20, 660, x + 20, 660, 2, Hex(0x5C3518));
        p.Line(x, 640, x, 680, 2, Hex(0x5C3518));
    }
    Dice dice(3);
    FruitPile(p, dice, 345, 592, 140, {Hex(0xF08A24), Hex(0xD8302A), Hex(0x8AC03A)}, 11);
    if (On(v, 6))
        Cat(p, 226, 150, 60, Hex(0xE89A4A));
    Prop(img, "lantern", 600, 620, 60);
    Cat(p, 560, 680, 70, Hex(0x6A5A4A));
    Vignette(img, 0.2f);
}

} // namespace

// An unknown theme returns false and leaves img untouched. Variant 0 paints the picture with no
// difference switched on, and bits from the theme's count upwards have no effect. The names must
// match those in FtdDifferenceCount.
bool DrawFtdScene(const std::string& theme, Image& img, uint32_t variant)
{
    if (theme == "garden")
        Garden(img, variant);
    else if (theme == "village")
        Village(img, variant);
    else
        return false;
    return true;
}

// The valid bits of a theme run from 0 to this count less one, so a new On check in a scene needs
// its constant raised too. An unknown theme has 0 differences.
int FtdDifferenceCount(const std::string& theme)
{
    if (theme == "garden")
        return kGardenDifferences;
    if (theme == "village")
        return kVillageDifferences;
    return 0;
}

} // namespace bake::hog
