/*
 * Draws the hidden objects' pictures, using a pen whose box counts from 0 to 100 both ways
 * whatever its size in pixels. DrawObject looks a kind up in Table, sets the ink and calls the
 * drawing function found there, while ObjectKinds hands out the names of the same table for
 * checking recipes. Inside a drawing function the order of calls is the order of layers, so parts
 * further back come first and highlights last. Shapes made without the pen's helpers are in
 * picture pixels, and their points and lengths go through P and L first.
 */
#include "tools/bake/hog/objects.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bake::hog {

namespace {

constexpr float kPi = 3.14159265358979f;

// The alpha is set after the conversion, so a colour is opaque unless a second argument says
// otherwise, as with the glass at 0.9.
Color C(uint32_t rgb, float a = 1.0f)
{
    Color c = Color::FromHex(rgb);
    c.a = a;
    return c;
}

const Color kGold = C(0xE8B42C), kBrass = C(0xC89A3A), kSilver = C(0xC9CED6), kIron = C(0x566476);
const Color kWood = C(0x9A6232), kDarkWood = C(0x5C3518), kRed = C(0xCC3328), kBlue = C(0x3C6FC4);
const Color kWhite = C(0xF6F2E8), kGreen = C(0x4F9E3A), kOrange = C(0xF08A24), kYellow = C(0xF7D23A);
const Color kCream = C(0xF2E4C0), kInk = C(0x2A1A10);

// Several shapes drawn as one part: every outline first, then every fill,
// shaded across the whole.
void Union(Pen& pen, const std::vector<Shape>& parts, const Color& c, float inkW)
{
    // parts must hold at least one shape, since the common bounds start from the first.
    Rect all = parts.front().Bounds();
    for (const Shape& s : parts) {
        Rect b = s.Bounds();
        // The far edges are worked out before all.x and all.y move, because they depend on the old
        // values. The apple's two upper circles span 10..64 and 36..90, which gives x = 10 and a
        // width of 80.
        float x1 = std::max(all.x + all.w, b.x + b.w), y1 = std::max(all.y + all.h, b.y + b.h);
        all.x = std::min(all.x, b.x);
        all.y = std::min(all.y, b.y);
        all.w = x1 - all.x;
        all.h = y1 - all.y;
    }
    // With outline and fill done shape by shape, the outline of a later shape would cut across the
    // fill of an earlier one. The lower limit of 1.2 pixels keeps the ink visible on small
    // pictures.
    for (const Shape& s : parts)
        pen.Flat(s.Grown(std::max(1.2f, pen.L(inkW))), kInk);
    // One gradient over the common bounds gives neighbouring shapes the same colour where they
    // meet, so no seam shows.
    Gradient g = Gradient::Vertical(all, Shade(c, 1.18f), Shade(c, 0.82f));
    for (const Shape& s : parts)
        FillShape(pen.Canvas(), s, g);
}

// The two teeth start at 54, one unit above the lower edge of the shaft at 55, so no gap opens
// between them at small sizes.
void Key(Pen& p)
{
    p.Part(p.Box(38, 45, 52, 10, 2), kGold);
    p.Part(p.Box(72, 54, 7, 16, 1), kGold);
    p.Part(p.Box(83, 54, 7, 11, 1), kGold);
    p.Part(p.Box(36, 41, 7, 18, 2), Shade(kGold, 0.9f));
    p.Ring(24, 50, 15, 9, kGold);
    p.Shine(60, 48, 18, 2, 0.5f);
}

// The handle comes first so that the cup covers its inner side. The tea is an ellipse of 29 by 5
// inside one of 34 by 7, and the difference is left showing as the rim.
void Teacup(Pen& p)
{
    p.Ring(83, 50, 10, 5.5f, kWhite);
    p.Part(p.Ellipse(48, 82, 44, 9), kWhite);
    p.Flat(p.Ellipse(48, 81, 36, 6), C(0xD8D2C4));
    p.Part(p.Poly({{14, 32}, {82, 32}, {76, 60}, {64, 76}, {32, 76}, {20, 60}}), kWhite);
    p.Flat(p.Poly({{17, 42}, {79, 42}, {77, 50}, {19, 50}}), kBlue);
    p.Flat(p.Circle(48, 60, 5), kBlue);
    p.Part(p.Ellipse(48, 32, 34, 7), C(0xE9E1D0));
    p.Flat(p.Ellipse(48, 33, 29, 5), C(0x8A4A1E), C(0x5A2E10));
    p.Shine(30, 50, 4, 10, 0.6f);
}

void Candle(Pen& p)
{
    p.Part(p.Ellipse(50, 88, 36, 8), kBrass);
    p.Part(p.Poly({{36, 74}, {64, 74}, {60, 88}, {40, 88}}), kBrass);
    p.Part(p.Box(38, 30, 24, 48, 3), kCream);
    p.Flat(p.Poly({{40, 32}, {48, 32}, {47, 44}, {43, 48}, {41, 42}}), C(0xFFF6DC));
    p.Line(50, 31, 50, 23, 2.5f, kInk);
    // Drop and GlowSpot take pixels, so the flame's centre is converted once and shared. The glow
    // is painted before the flame, which would otherwise be tinted by it.
    Point f = p.P(50, 14);
    Shape flame = Shape::Drop(f.x, f.y, p.L(20));
    GlowSpot(p.Canvas(), f.x, f.y + p.L(3), p.L(16), C(0xFFB030, 0.55f));
    FillShape(p.Canvas(), flame, Gradient::Vertical(flame.Bounds(), C(0xFFF4B0), C(0xF07A18)));
}

void Feather(Pen& p)
{
    p.Part(p.Poly({{22, 90}, {26, 74}, {34, 58}, {46, 40}, {60, 24}, {76, 10}, {86, 6}, {82, 20}, {72, 38},
               {60, 56}, {46, 72}, {32, 84}}),
        C(0xF3EEDF), C(0xC9C2AE));
    p.Flat(p.Poly({{76, 10}, {86, 6}, {82, 20}, {74, 32}, {66, 28}}), C(0x5C7FB0));
    // The barbs start on the straight line from 22, 92 to 84, 8, at t from 0.25 to 0.73; the first
    // is at 37.5, 71. The quill is drawn along nearly the same line afterwards and covers their
    // starts.
    for (int k = 0; k < 5; ++k) {
        float t = 0.25f + 0.12f * float(k);
        float x = 22 + (84 - 22) * t, y = 92 - (92 - 8) * t;
        p.Line(x, y, x + 9, y + 4, 1.5f, C(0x9A9484));
        p.Line(x, y, x - 4, y - 9, 1.5f, C(0x9A9484));
    }
    p.Line(18, 96, 84, 8, 2.6f, C(0x6A6050));
    p.Part(p.Poly({{14, 98}, {20, 88}, {24, 92}}), kInk);
}

// The posts run from 12 to 88, 3 units into the end plates, which are painted after them and hide
// their ends. The thread of sand goes from 44 to 66, from just below the upper sand's tip at 42 to
// just inside the lower heap, whose top is at 64.
void Hourglass(Pen& p)
{
    p.Part(p.Box(21, 12, 7, 76, 2), kWood);
    p.Part(p.Box(72, 12, 7, 76, 2), kWood);
    p.Part(p.Poly({{31, 15}, {69, 15}, {69, 23}, {54, 50}, {69, 77}, {69, 85}, {31, 85}, {31, 77}, {46, 50},
               {31, 23}}),
        C(0xDDF2FA, 0.9f), C(0xA8D2E4, 0.9f));
    p.Flat(p.Poly({{35, 84}, {65, 84}, {50, 64}}), C(0xF0C878), C(0xC89040));
    p.Flat(p.Poly({{38, 25}, {62, 25}, {50, 42}}), C(0xF0C878), C(0xC89040));
    p.Line(50, 44, 50, 66, 1.2f, C(0xC89040));
    p.Part(p.Box(16, 5, 68, 10, 3), kDarkWood);
    p.Part(p.Box(16, 85, 68, 10, 3), kDarkWood);
    p.Shine(38, 30, 2, 6, 0.7f);
}

// Blades, grips and rings come in pairs mirrored about x = 50. The second blade lies over the
// first, and the pivot is painted after both to cover the crossing.
void Scissors(Pen& p)
{
    p.Part(p.Poly({{54, 62}, {46, 56}, {68, 5}, {74, 7}}), kSilver);
    p.Part(p.Poly({{46, 62}, {54, 56}, {32, 5}, {26, 7}}), kSilver);
    p.Part(p.Bar(46, 60, 37, 70, 8), kRed);
    p.Part(p.Bar(54, 60, 63, 70, 8), kRed);
    p.Ring(32, 80, 11, 6, kRed);
    p.Ring(68, 80, 11, 6, kRed);
    p.Part(p.Circle(50, 57, 4), C(0x808892));
    p.Line(30, 10, 44, 52, 1.2f, C(0xFFFFFF, 0.7f));
}

// The lens lets a quarter of what lies behind shine through, so the handle goes underneath. The
// brass ring has the lens's own centre and radius and hides its edge.
void Magnifier(Pen& p)
{
    p.Part(p.Bar(62, 62, 90, 90, 13), kDarkWood);
    p.Flat(p.Bar(72, 72, 75, 75, 14), Shade(kDarkWood, 1.4f));
    p.Part(p.Bar(57, 57, 64, 64, 10), kBrass);
    p.Part(p.Circle(40, 40, 28), C(0xD8F0FA, 0.75f), C(0x98C8E0, 0.75f));
    p.Ring(40, 40, 28, 7, kBrass);
    p.Shine(30, 30, 8, 5, 0.8f);
}

// The balls sit 3 or 4 units above the points at 36, 24 and 36. The band starts at 68 and ends at
// 84, below the body's lower edge at 78, which it covers.
void Crown(Pen& p)
{
    p.Part(p.Poly({{14, 78}, {14, 36}, {31, 56}, {50, 24}, {69, 56}, {86, 36}, {86, 78}}), kGold);
    p.Part(p.Circle(14, 33, 5), kGold);
    p.Part(p.Circle(50, 20, 6), kGold);
    p.Part(p.Circle(86, 33, 5), kGold);
    p.Part(p.Box(10, 68, 80, 16, 3), Shade(kGold, 0.88f));
    p.Part(p.Circle(50, 76, 5.5f), kRed);
    p.Part(p.Circle(28, 76, 4.5f), kBlue);
    p.Part(p.Circle(72, 76, 4.5f), kBlue);
    p.Shine(30, 50, 4, 8, 0.5f);
}

// The clapper spans 81..95 and is painted before the bell; the mouth reaches down to 84 and hides
// its upper part, so it seems to hang inside.
void Bell(Pen& p)
{
    p.Part(p.Box(43, 2, 14, 18, 5), kDarkWood);
    p.Part(p.Circle(50, 88, 7), C(0x8A6A30));
    p.Part(p.Poly({{36, 18}, {64, 18}, {70, 30}, {72, 58}, {88, 76}, {12, 76}, {28, 58}, {30, 30}}), kGold);
    p.Part(p.Ellipse(50, 77, 39, 7), Shade(kGold, 0.8f));
    p.Shine(40, 40, 4, 14, 0.55f);
}

void Horseshoe(Pen& p)
{
    // Angles are in degrees and grow clockwise on the screen, as y points down. The sweep from 135
    // to 405 passes over the top and leaves the quarter around 90, straight down, open; 405 stands
    // for 45 so that the end is larger than the start.
    p.Part(p.Arc(50, 48, 32, 17, 135, 405), kSilver);
    p.Part(p.Box(13, 62, 16, 12, 3), kSilver);
    p.Part(p.Box(71, 62, 16, 12, 3), kSilver);
    // The holes lie on the arc's own radius of 32 and are mirrored left to right: 165 pairs with
    // 375 (that is, 15), 205 with 335 and 245 with 295.
    for (float a : {165.0f, 205.0f, 245.0f, 295.0f, 335.0f, 375.0f}) {
        float r = a * kPi / 180;
        p.Flat(p.Circle(50 + 32 * std::cos(r), 48 + 32 * std::sin(r), 2.6f), C(0x4A505A));
    }
}

// The arc from 20 to 160 degrees is the lower bow. The shank is painted over it, and the ball at
// 86 covers where the two meet.
void Anchor(Pen& p)
{
    p.Ring(50, 11, 7, 4.5f, kIron);
    p.Part(p.Arc(50, 52, 33, 10, 20, 160), kIron);
    p.Part(p.Poly({{73, 57}, {93, 50}, {88, 73}}), kIron);
    p.Part(p.Poly({{27, 57}, {7, 50}, {12, 73}}), kIron);
    p.Part(p.Box(45, 17, 10, 70, 3), kIron);
    p.Part(p.Box(22, 25, 56, 9, 3), Shade(kIron, 1.15f));
    p.Part(p.Circle(50, 86, 6), kIron);
    p.Shine(48, 50, 1.5f, 16, 0.5f);
}

void Fish(Pen& p)
{
    p.Part(p.Poly({{68, 50}, {95, 26}, {89, 50}, {95, 74}}), Shade(kOrange, 0.9f));
    p.Part(p.Poly({{32, 34}, {50, 20}, {60, 36}}), Shade(kOrange, 0.9f));
    p.Part(p.Poly({{40, 64}, {52, 78}, {56, 64}}), Shade(kOrange, 0.9f));
    p.Part(p.Ellipse(44, 50, 35, 20), kOrange);
    p.Flat(p.Poly({{46, 32}, {52, 32}, {54, 68}, {48, 68}}), C(0xFFE0B0));
    p.Flat(p.Poly({{60, 36}, {64, 37}, {64, 63}, {60, 64}}), C(0xFFE0B0));
    p.Line(30, 38, 33, 62, 1.6f, Shade(kOrange, 0.6f));
    p.Part(p.Circle(22, 46, 5), kWhite);
    p.Flat(p.Circle(21, 46, 2.6f), kInk);
    p.Line(10, 54, 16, 53, 1.6f, kInk);
}

void Umbrella(Pen& p)
{
    p.Part(p.Box(48, 44, 4, 44, 1), kDarkWood);
    p.Part(p.Arc(43, 87, 5, 4, 0, 180), kDarkWood);
    std::vector<Point> canopy;
    // The upper edge is half an ellipse in 25 points, from 6, 52 over the top at 50, 12 to 94, 52.
    for (int i = 0; i <= 24; ++i) {
        float a = kPi + kPi * float(i) / 24;
        canopy.push_back({50 + 44 * std::cos(a), 52 + 40 * std::sin(a)});
    }
    // The lower edge runs back from right to left in four scallops, each 22 wide and arched up by
    // 7, so the first goes from 94 to 72 with its middle at y 45. i starts at 1 because the point
    // at 0 is already in the list.
    for (int s = 4; s >= 1; --s) {
        float xa = 6 + 88 * float(s) / 4, xb = 6 + 88 * float(s - 1) / 4;
        for (int i = 1; i <= 6; ++i) {
            float t = float(i) / 6;
            float x = xa + (xb - xa) * t;
            float y = 52 - 7 * std::sin(t * kPi);
            canopy.push_back({x, y});
        }
    }
    p.Part(p.Poly(canopy), kRed);
    p.Flat(p.Poly({{50, 12}, {44, 46}, {56, 46}}), C(0xF6E6D8));
    p.Line(50, 12, 28, 46, 1.4f, Shade(kRed, 0.6f));
    p.Line(50, 12, 72, 46, 1.4f, Shade(kRed, 0.6f));
    p.Part(p.Box(48, 4, 4, 9, 1), kDarkWood);
}

void Apple(Pen& p)
{
    p.Part(p.Bar(50, 34, 56, 14, 4.5f), kDarkWood);
    p.Part(p.Poly({{56, 24}, {70, 12}, {84, 16}, {70, 28}}), kGreen);
    // Three overlapping circles make up the fruit, so they go through Union to avoid lines between
    // them. The width 2.4 is the one DrawObject sets, which gives the fruit the same outline as
    // stem and leaf.
    Union(p, {p.Circle(37, 58, 27), p.Circle(63, 58, 27), p.Circle(50, 72, 22)}, kRed, 2.4f);
    p.Shine(34, 48, 6, 9, 0.6f);
}

void Boot(Pen& p)
{
    p.Part(p.Poly({{28, 8}, {62, 8}, {62, 54}, {86, 64}, {94, 78}, {94, 88}, {22, 88}, {24, 54}}), kWood);
    p.Part(p.Box(20, 84, 76, 10, 3), kDarkWood);
    p.Part(p.Box(20, 84, 18, 12, 2), kDarkWood);
    p.Part(p.Box(26, 4, 38, 12, 3), Shade(kWood, 1.2f));
    // y is the height of an eyelet at x 58; the lace crosses it from 52, y - 4 to 64, y + 4 and is
    // drawn on top.
    for (float y : {24.0f, 36.0f, 48.0f}) {
        p.Flat(p.Circle(58, y, 2.2f), kInk);
        p.Line(52, y - 4, 64, y + 4, 1.6f, kCream);
    }
    p.Shine(36, 40, 4, 16, 0.35f);
}

void Shell(Pen& p)
{
    std::vector<Point> fan;
    fan.push_back({50, 90});
    // 41 points, 3 degrees apart, from 210 to 330 degrees around 50, 90. The bump falls to zero at
    // every fifth point, which makes eight scallops rising almost 3 units above the radius of 56.
    for (int i = 0; i <= 40; ++i) {
        float a = (210 + 120 * float(i) / 40) * kPi / 180;
        float bump = 3.0f * std::fabs(std::sin(float(i) * kPi / 5));
        float r = 56 + bump;
        fan.push_back({50 + r * std::cos(a), 90 + r * std::sin(a)});
    }
    p.Part(p.Poly(fan), C(0xF8B8A0), C(0xE0806C));
    // Nine ribs, 13.5 degrees apart. Their length of 54 stops short of the edge at 56, and the
    // hinge painted last covers the ends where they run together.
    for (int i = 0; i <= 8; ++i) {
        float a = (216 + 108 * float(i) / 8) * kPi / 180;
        p.Line(50, 88, 50 + 54 * std::cos(a), 90 + 54 * std::sin(a), 1.6f, C(0xB85A4A));
    }
    p.Part(p.Poly({{38, 86}, {62, 86}, {68, 97}, {32, 97}}), C(0xE8907C));
}

// Glass, glow, flame and bars follow in this order, so the light lies over the glass and the
// middle bar at x 50 passes in front of the flame.
void Lantern(Pen& p)
{
    p.Part(p.Arc(50, 14, 11, 4, 180, 360), kIron);
    p.Part(p.Box(28, 72, 44, 12, 3), kIron);
    Shape glass = p.Box(32, 26, 36, 48, 4);
    p.Part(glass, C(0xFFE9A0), C(0xF0B040));
    Point c = p.P(50, 52);
    GlowSpot(p.Canvas(), c.x, c.y, p.L(18), C(0xFFF2C0, 0.6f));
    Point f = p.P(50, 54);
    Shape flame = Shape::Drop(f.x, f.y, p.L(12));
    FillShape(p.Canvas(), flame, Gradient::Vertical(flame.Bounds(), C(0xFFFFFF), C(0xF08020)));
    for (float x : {32.0f, 50.0f, 68.0f})
        p.Line(x, 26, x, 74, 2.4f, kIron);
    p.Part(p.Poly({{26, 28}, {74, 28}, {62, 14}, {38, 14}}), kIron);
    p.Part(p.Box(24, 82, 52, 8, 3), Shade(kIron, 0.85f));
}

void Mushroom(Pen& p)
{
    p.Part(p.Poly({{40, 50}, {60, 50}, {64, 90}, {36, 90}}), kCream);
    std::vector<Point> cap;
    for (int i = 0; i <= 24; ++i) {
        float a = kPi + kPi * float(i) / 24;
        cap.push_back({50 + 44 * std::cos(a), 56 + 42 * std::sin(a)});
    }
    // The dome ends at 94, 56. These three points lead back to its start at 6, 56 and bulge down
    // to 64, so the cap's underside looks rounded.
    cap.push_back({80, 60});
    cap.push_back({50, 64});
    cap.push_back({20, 60});
    p.Part(p.Poly(cap), kRed);
    for (auto [x, y, r] : {std::tuple{34.0f, 34.0f, 6.0f}, {58.0f, 26.0f, 7.0f}, {72.0f, 44.0f, 5.0f},
             {48.0f, 48.0f, 4.5f}, {20.0f, 50.0f, 4.0f}})
        p.Flat(p.Circle(x, y, r), kWhite);
}

void Starfish(Pen& p)
{
    p.Part(p.StarShape(50, 54, 47, 21, 5, 0).Grown(p.L(2)), kOrange);
    // The first arm points straight up at -90 degrees and the others follow every 72. The dots, at
    // 14, 26 and 36 from the centre, stay well inside the arm length of 47.
    for (int k = 0; k < 5; ++k) {
        float a = (-90 + 72 * float(k)) * kPi / 180;
        for (float r : {14.0f, 26.0f, 36.0f})
            p.Flat(p.Circle(50 + r * std::cos(a), 54 + r * std::sin(a), 2.6f), C(0xFFE2A8));
    }
    p.Flat(p.Circle(50, 54, 4), C(0xFFE2A8));
}

// The left and right halves mirror about x = 50. The lenses are flat and partly clear, so what
// lies behind shows through, and the frames are painted later over their edges.
void Glasses(Pen& p)
{
    p.Part(p.Bar(14, 50, 3, 46, 3.5f), kDarkWood);
    p.Part(p.Bar(86, 50, 97, 46, 3.5f), kDarkWood);
    p.Part(p.Arc(50, 56, 9, 4, 200, 340), kDarkWood);
    p.Flat(p.Circle(29, 55, 16), C(0xD8EEF8, 0.6f));
    p.Flat(p.Circle(71, 55, 16), C(0xD8EEF8, 0.6f));
    p.Ring(29, 55, 16, 5, kDarkWood);
    p.Ring(71, 55, 16, 5, kDarkWood);
    p.Shine(24, 50, 4, 3, 0.8f);
    p.Shine(66, 50, 4, 3, 0.8f);
}

void Watch(Pen& p)
{
    p.Ring(50, 11, 6, 3, kGold);
    p.Part(p.Box(44, 14, 12, 8, 3), kGold);
    p.Part(p.Circle(50, 58, 38), kGold);
    p.Part(p.Circle(50, 58, 30), kWhite, C(0xE4DCC8));
    // Twelve marks, 30 degrees apart, from radius 25 to 28 on a face of radius 30. Every third
    // one, at k = 0, 3, 6 and 9, is thicker.
    for (int k = 0; k < 12; ++k) {
        float a = float(k) * kPi / 6;
        p.Line(50 + 25 * std::cos(a), 58 + 25 * std::sin(a), 50 + 28 * std::cos(a), 58 + 28 * std::sin(a),
            k % 3 == 0 ? 2.4f : 1.4f, kInk);
    }
    p.Line(50, 58, 50, 38, 2.6f, kInk);
    p.Line(50, 58, 64, 64, 2.6f, kInk);
    p.Flat(p.Circle(50, 58, 3), kInk);
}

// The neck ends at 42 and the round body starts at 34, so the body, painted later, hides the
// neck's square end. The stopper overlaps the neck's top in the same way.
void Bottle(Pen& p)
{
    p.Part(p.Box(42, 16, 16, 26, 3), C(0xCFEFD8, 0.85f));
    p.Part(p.Box(39, 6, 22, 13, 4), C(0xC8945A));
    p.Part(p.Circle(50, 64, 30), C(0x9AE070), C(0x3C8E3C));
    p.Flat(p.Ellipse(50, 46, 22, 6), C(0xD8F6D0, 0.6f));
    p.Part(p.Box(34, 60, 32, 16, 2), kCream);
    p.Line(40, 66, 60, 66, 1.4f, C(0x8A6A40));
    p.Line(42, 71, 58, 71, 1.4f, C(0x8A6A40));
    p.Shine(36, 56, 4, 10, 0.7f);
}

// Tail and beak come before the body and head that cover their roots. The small white dot is set
// up and left of the eye's centre as a glint.
void Duck(Pen& p)
{
    p.Part(p.Poly({{80, 50}, {96, 36}, {92, 62}}), kYellow);
    p.Part(p.Ellipse(54, 66, 38, 24), kYellow);
    p.Part(p.Poly({{6, 38}, {22, 30}, {24, 46}}), kOrange);
    p.Part(p.Circle(36, 36, 18), kYellow);
    p.Flat(p.Circle(34, 31, 3.6f), kInk);
    p.Flat(p.Circle(33, 30, 1.2f), kWhite);
    p.Part(p.Ellipse(60, 62, 18, 10), Shade(kYellow, 0.9f));
    p.Shine(44, 54, 10, 4, 0.4f);
}

// The mast reaches down to 72, 2 units below the hull's upper edge, and the hull painted over it
// hides its foot.
void Sailboat(Pen& p)
{
    p.Part(p.Box(48, 8, 4, 64, 1), kDarkWood);
    p.Part(p.Poly({{53, 12}, {53, 66}, {86, 66}}), kWhite);
    p.Part(p.Poly({{47, 20}, {47, 66}, {20, 66}}), kCream);
    p.Part(p.Poly({{52, 4}, {66, 9}, {52, 14}}), kRed);
    p.Part(p.Poly({{10, 70}, {90, 70}, {78, 90}, {22, 90}}), C(0xB8542C));
    p.Flat(p.Poly({{14, 74}, {86, 74}, {85, 77}, {15, 77}}), kWhite);
}

// The brim goes first so that the crown stands on it. The top ellipse spans 26..74, the full width
// of the crown at that height, and covers its straight upper edge.
void TopHat(Pen& p)
{
    p.Part(p.Ellipse(50, 82, 46, 10), C(0x3A3A44));
    p.Part(p.Poly({{26, 22}, {74, 22}, {72, 82}, {28, 82}}), C(0x40404C), C(0x24242C));
    p.Part(p.Poly({{28, 62}, {72, 62}, {72, 74}, {28, 74}}), kRed);
    p.Part(p.Ellipse(50, 22, 24, 6), C(0x5A5A66));
    p.Shine(36, 44, 3, 14, 0.3f);
}

using Drawing = void (*)(Pen&);

// Built at the first call and shared from then on. A new drawing becomes usable by adding its row
// here, and both DrawObject and ObjectKinds then know it.
const std::vector<std::pair<std::string, Drawing>>& Table()
{
    static const std::vector<std::pair<std::string, Drawing>> table = {
        {"key", Key}, {"teacup", Teacup}, {"candle", Candle}, {"feather", Feather}, {"hourglass", Hourglass},
        {"scissors", Scissors}, {"magnifier", Magnifier}, {"crown", Crown}, {"bell", Bell},
        {"horseshoe", Horseshoe}, {"anchor", Anchor}, {"fish", Fish}, {"umbrella", Umbrella}, {"apple", Apple},
        {"boot", Boot}, {"shell", Shell}, {"lantern", Lantern}, {"mushroom", Mushroom}, {"starfish", Starfish},
        {"glasses", Glasses}, {"watch", Watch}, {"bottle", Bottle}, {"duck", Duck}, {"sailboat", Sailboat},
        {"tophat", TopHat},
    };
    return table;
}

} // namespace

// The ink is set on each call, so whatever ink the pen had before does not matter, and it stays
// changed afterwards. An unknown kind returns false with nothing painted.
bool DrawObject(const std::string& kind, Pen& pen)
{
    for (const auto& [name, draw] : Table())
        if (name == kind) {
            pen.SetInk(kInk, 2.4f);
            draw(pen);
            return true;
        }
    return false;
}

// The list is filled once, in the order of the table, and the reference stays valid while the
// program runs.
const std::vector<std::string>& ObjectKinds()
{
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> k;
        for (const auto& entry : Table())
            k.push_back(entry.first);
        return k;
    }();
    return kinds;
}

} // namespace bake::hog
