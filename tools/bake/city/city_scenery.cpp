/*
 * The scenery of the night town: the moon, the mountains on the horizon,
 * and the land: a lake on the left with the moon's reflection, a rocky
 * islet, a spit of shore, and the town hill rising to the right in
 * terraces held up by stone walls, with a cobbled street at the bottom.
 *
 * The land's picture stands on the bottom edge of the screen; its
 * geometry is in screen coordinates (1366 by 768), so the layout places
 * the buildings on these lines:
 *
 *   street      y 716, from x 600 to the right edge (a bridge meets it at 600)
 *   terrace 2   y 640, from x 600
 *   terrace 3   y 566, from x 740
 *   terrace 4   y 492, from x 890
 *   summit      y 420, x 1040 .. 1320
 *   islet       y 640, x 40 .. 190          shore spit  y 712, x 250 .. 420
 */
#include <algorithm>
#include <cmath>

#include "tools/bake/city/city_local.h"
#include "tools/bake/recipe/recipe_local.h"

namespace bake {
namespace city {

namespace {

constexpr float kScreenW = 1366, kScreenH = 768;
constexpr float kMoonX = 230;

struct Terrace {
    float left, top;
    bool wall;
};
const Terrace kTerraces[] = {
    { 890, 492, true },
    { 740, 566, true },
    { 600, 640, true },
};
constexpr float kStreetTop = 716, kStreetLeft = 600;
constexpr float kSummitLeft = 1040, kSummitRight = 1320, kSummitTop = 420;

const Color kGrassTop = Hex(0x2C4C48), kGrassBottom = Hex(0x14262C);
const Color kWallStone = Hex(0x3E3A56);

// Shapes are given in screen coordinates; the picture's top is at oy.
struct Land {
    Image& img;
    float oy;
    Shape P(std::initializer_list<float> xy) const
    {
        std::vector<float> v(xy);
        for (size_t i = 1; i < v.size(); i += 2)
            v[i] -= oy;
        std::vector<Point> pts;
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            pts.push_back(Point { v[i], v[i + 1] });
        return Shape::Polygon(pts);
    }
    Shape R(float x, float y, float w, float h, float r = 0) const { return Shape::RoundRect(x, y - oy, w, h, r); }
};

void Grass(Land& L, const Shape& s, uint32_t seed)
{
    FillV(L.img, s, kGrassTop, kGrassBottom);
    Speckle(L.img, s, 0.18f, 9, seed);
}

void StoneWall(Land& L, const Shape& s, float top, uint32_t seed)
{
    FillV(L.img, s, Shade(kWallStone, 1.05f), Shade(kWallStone, 0.55f));
    Speckle(L.img, s, 0.14f, 5, seed);
    Courses(L.img, s, 9, 1.2f, Hex(0x17142A, 0.7f), top - L.oy);
    // Joints staggered course by course.
    Rect b = s.Bounds();
    int x0 = std::max(0, int(b.x)), x1 = std::min(L.img.Width(), int(b.x + b.w) + 1);
    int y0 = std::max(0, int(top - L.oy)), y1 = std::min(L.img.Height(), int(b.y + b.h) + 1);
    for (int py = y0; py < y1; ++py) {
        int course = (py - int(top - L.oy)) / 9;
        int off = course % 2 ? 11 : 0;
        for (int px = x0; px < x1; ++px)
            if ((px + off) % 22 == 0 && s.Distance(float(px) + 0.5f, float(py) + 0.5f) < -0.5f)
                L.img.Blend(px, py, Hex(0x17142A, 0.6f));
    }
}

void Bushes(Land& L, float x0, float x1, float y, uint32_t seed)
{
    for (int i = 0; x0 < x1; ++i) {
        float r = 6 + 7 * Rand(seed, i);
        x0 += r * 1.6f + 10 * Rand(seed, 100 + i);
        if (x0 > x1)
            break;
        if (Rand(seed, 200 + i) < 0.45f)
            continue;
        Shape b = Shape::Ellipse(x0, y - L.oy - r * 0.45f, r * 1.2f, r * 0.8f);
        FillShape(L.img, b, Gradient::Radial(Point { x0 - r * 0.4f, y - L.oy - r }, r * 2, Hex(0x3A6258), Hex(0x12242A)));
        Stroke(L.img, b, 1, Hex(0x0A1018, 0.8f));
    }
}

} // namespace

void DrawLand(Piece& p)
{
    Land L { p.img, kScreenH - p.h };
    uint32_t seed = p.look.seed;

    // The far shore behind the lake.
    Shape far = L.P({ 0, 600, 90, 588, 210, 592, 330, 582, 470, 590, 620, 584, 760, 596, 760, 640, 0, 640 });
    FillV(p.img, far, Hex(0x1C2144), Hex(0x121633));
    Fill(p.img, L.R(0, 606, 760, 8), Hex(0x6878B8, 0.18f));

    // The lake, with the moon laid on it in broken streaks.
    Shape lake = L.P({ 0, 612, 700, 612, 700, 768, 0, 768 });
    FillV(p.img, lake, Hex(0x2A3A70), Hex(0x0B1230));
    Courses(p.img, lake, 7, 1, Hex(0x8CA0E0, 0.07f), 612 - L.oy);
    for (int i = 0; i < 40; ++i) {
        float y = 616 + float(i) * 4;
        float half = (8 + 40 * Rand(seed, i)) * (1 - float(i) / 60);
        float cx = kMoonX + (Rand(seed, 300 + i) - 0.5f) * 24;
        float k = 0.55f * (1 - float(i) / 44);
        FillShape(p.img, Shape::Ellipse(cx, y - L.oy, half, 1.2f), Gradient::Solid(Hex(0xE6ECFF, k)));
    }

    // The islet of the lighthouse.
    Shape islet = L.P({ 30, 660, 52, 642, 90, 636, 150, 637, 186, 645, 204, 662 });
    FillV(p.img, islet, Hex(0x4A4660), Hex(0x1A182A));
    Speckle(p.img, islet, 0.25f, 4, seed + 3);
    Stroke(p.img, islet, 1.2f, kOutline);
    Fill(p.img, L.R(24, 660, 190, 3, 1), Hex(0x9AAAE0, 0.25f));

    // The shore spit on the left of the bridge.
    Shape spit = L.P({ 226, 768, 244, 730, 280, 714, 340, 710, 430, 712, 440, 768 });
    Grass(L, spit, seed + 4);
    Stroke(p.img, spit, 1.2f, Hex(0x0A1018, 0.9f));
    Fill(p.img, L.R(236, 764, 200, 4), Hex(0x9AAAE0, 0.2f));

    // The summit and its rocky shoulders.
    Shape summit = L.P({ 980, 768, 1000, 470, kSummitLeft, kSummitTop, kSummitRight, kSummitTop, 1366, 452, 1366, 768 });
    FillV(p.img, summit, Hex(0x3A3652), Hex(0x1E1C30));
    Speckle(p.img, summit, 0.22f, 6, seed + 5);
    Shape summitLip = L.P({ 1000, 474, kSummitLeft, kSummitTop - 2, kSummitRight, kSummitTop - 2, 1366, 450, 1366, 458,
        kSummitRight, kSummitTop + 8, kSummitLeft, kSummitTop + 8, 1004, 480 });
    Grass(L, summitLip, seed + 6);
    Line(p.img, kSummitLeft, kSummitTop - L.oy - 1.5f, kSummitRight, kSummitTop - L.oy - 1.5f, 1.5f, kMoonlight);

    // The terraces, back to front.
    for (size_t i = 0; i < std::size(kTerraces); ++i) {
        const Terrace& t = kTerraces[i];
        float below = i + 1 < std::size(kTerraces) ? kTerraces[i + 1].top : kStreetTop;
        Shape ground = L.P({ t.left - 70, below + 10, t.left, t.top, 1366, t.top, 1366, 768, t.left - 90, 768 });
        Grass(L, ground, seed + 10 + uint32_t(i));
        Stroke(p.img, ground, 1.2f, Hex(0x0A1018, 0.9f));
        if (t.wall) {
            Shape wall = L.R(t.left + 6, t.top + 8, 1366 - t.left - 6, below - t.top + 4);
            StoneWall(L, wall, t.top + 8, seed + 20 + uint32_t(i));
            Fill(p.img, L.R(t.left + 6, t.top + 8, 1366 - t.left - 6, 3), Hex(0xA8B8F0, 0.22f));
        }
        Line(p.img, t.left, t.top - L.oy - 1, 1366, t.top - L.oy - 1, 1.5f, kMoonlight);
        Bushes(L, t.left - 40, t.left + 30, t.top + 22, seed + 30 + uint32_t(i));
    }

    // The street: a kerb, cobbles, and the warm light of the houses on it.
    Shape street = L.P({ kStreetLeft, kStreetTop, 1366, kStreetTop, 1366, 768, kStreetLeft - 10, 768 });
    FillV(p.img, street, Hex(0x3A3450), Hex(0x1C1A2C));
    Speckle(p.img, street, 0.2f, 3, seed + 40);
    Courses(p.img, street, 8, 1, Hex(0x100E1C, 0.55f), kStreetTop - L.oy + 5);
    for (int i = 0; i < 6; ++i)
        GlowSpot(p.img, 680 + 130 * float(i), kStreetTop - L.oy + 18, 70, Hex(0xFFB060, 0.10f));
    Fill(p.img, L.R(kStreetLeft, kStreetTop - 1, 1366 - kStreetLeft, 4), Hex(0x5A5470));
    Line(p.img, kStreetLeft, kStreetTop - L.oy - 1, 1366, kStreetTop - L.oy - 1, 1.2f, kMoonlight);
}

void DrawMountains(Piece& p)
{
    float w = p.w, h = p.h;
    uint32_t seed = p.look.seed;
    for (int layer = 0; layer < 2; ++layer) {
        std::vector<Point> pts;
        pts.push_back(Point { 0, h });
        float base = layer == 0 ? h * 0.3f : h * 0.55f;
        float amp = layer == 0 ? h * 0.32f : h * 0.22f;
        for (int i = 0; i <= 90; ++i) {
            float x = w * float(i) / 90;
            float n = FractalNoise(x, float(layer) * 100, layer == 0 ? 260.0f : 180.0f, 4, seed + uint32_t(layer));
            pts.push_back(Point { x, base + amp * (1 - n * 1.4f) + amp * 0.2f });
        }
        pts.push_back(Point { w, h });
        Shape ridge = Shape::Polygon(pts);
        if (layer == 0) {
            FillV(p.img, ridge, Hex(0x2C3264), Hex(0x1C2048));
            Speckle(p.img, ridge, 0.1f, 14, seed + 7);
        } else {
            FillV(p.img, ridge, Hex(0x20244E), Hex(0x151838));
        }
        // Moonlight on the crest.
        for (size_t i = 1; i + 2 < pts.size(); ++i)
            Line(p.img, pts[i].x, pts[i].y + 1, pts[i + 1].x, pts[i + 1].y + 1, 1.4f,
                Hex(0x7A88D0, layer == 0 ? 0.35f : 0.25f));
    }
    // Mist at the foot.
    FillShape(p.img, Shape::RoundRect(0, h * 0.7f, w, h * 0.3f, 0),
        Gradient::Vertical(Rect { 0, h * 0.7f, w, h * 0.3f }, Hex(0x5A66A8, 0.0f), Hex(0x5A66A8, 0.28f)));
}

void DrawMoon(Piece& p)
{
    float c = p.w / 2, r = p.w * 0.2f;
    uint32_t seed = p.look.seed;
    GlowSpot(p.img, c, c, p.w / 2, Hex(0x8C9CF0, 0.22f));
    GlowSpot(p.img, c, c, r * 2.2f, Hex(0xC8D4FF, 0.32f));
    Shape disk = Shape::Circle(c, c, r);
    FillShape(p.img, disk, Gradient::Radial(Point { c - r * 0.3f, c - r * 0.3f }, r * 1.4f, Hex(0xFFFDF4), Hex(0xDCD6C4)));
    for (int i = 0; i < 9; ++i) {
        float a = Rand(seed, i) * 2 * kPi, d = Rand(seed, 20 + i) * r * 0.7f;
        float cr = r * (0.08f + 0.14f * Rand(seed, 40 + i));
        Fill(p.img, Shape::Circle(c + std::cos(a) * d, c + std::sin(a) * d, cr), Hex(0xA8A290, 0.28f));
    }
    Speckle(p.img, disk, 0.06f, 4, seed);
}

} // namespace city
} // namespace bake
