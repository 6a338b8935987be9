/*
 * Paints backgrounds and props for scenes out of simple shapes. The backgrounds fill a rectangle
 * of an image, while the props draw through a Pen, back to front, so later parts hide the joints
 * of earlier ones. Props build most shapes straight in canvas pixels, yet Line, Ring, Shine, Arc
 * and Bar go through the pen's unit mapping; the two agree only for a pen at origin (0, 0) with
 * size 100, where one unit is one pixel. Variation comes from Dice, whose state advances with each
 * draw, so adding or dropping a draw changes whatever is drawn later with the same dice.
 */
#include "tools/bake/hog/scene_parts.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace bake::hog {

namespace {

constexpr float kPi = 3.14159265358979f;

const Color kInk = Color(0.16f, 0.10f, 0.06f, 1);

} // namespace

// Advances the state and returns a value from 0 up to but not including 1. The low eight bits are
// dropped because they vary least in such a generator, and the 24 bits kept fit a float exactly,
// so the result can't round up to 1.
float Dice::Unit()
{
    m_state = m_state * 1664525u + 1013904223u;
    return float((m_state >> 8) & 0xFFFFFF) / float(0x1000000);
}

// The alpha argument replaces whatever alpha the conversion from the hex value gave.
Color Hex(uint32_t rgb, float a)
{
    Color c = Color::FromHex(rgb);
    c.a = a;
    return c;
}

// Lays boards side by side across the rectangle, each with its own shade, noise, joints and grain.
// The last board is trimmed to fit: a height of 100 with plankH 30 gives boards of 30, 30, 30 and
// 10. plankH must be above zero, or the loop would not advance.
void Planks(Image& img, const Rect& r, const Color& c, float plankH, uint32_t seed, bool vertical)
{
    Dice dice(seed);
    float along = vertical ? r.w : r.h;
    for (float o = 0; o < along; o += plankH) {
        Rect b = vertical ? Rect{r.x + o, r.y, std::min(plankH, r.w - o), r.h}
                          : Rect{r.x, r.y + o, r.w, std::min(plankH, r.h - o)};
        Color base = Shade(c, dice.Range(0.86f, 1.1f));
        // Adding the board's offset to the seed keeps neighbouring boards from repeating the same
        // noise.
        NoiseFill(img, b, Shade(base, 0.9f), Shade(base, 1.08f), vertical ? 18.0f : 60.0f, 3, seed + uint32_t(o));
        FillShape(img, Shape::RoundRect(b.x, b.y, vertical ? 2 : b.w, vertical ? b.h : 2, 0),
            Gradient::Solid(Shade(c, 0.45f)));
        // Seams between boards along the length.
        float len = vertical ? r.h : r.w;
        // A random first joint staggers the seams from board to board, and later ones follow 180
        // to 360 pixels apart.
        for (float s = dice.Range(0, 200); s < len; s += dice.Range(180, 360)) {
            Rect seam = vertical ? Rect{b.x, r.y + s, b.w, 2} : Rect{r.x + s, b.y, 2, b.h};
            FillShape(img, Shape::RoundRect(seam.x, seam.y, seam.w, seam.h, 0), Gradient::Solid(Shade(c, 0.5f)));
        }
        for (int k = 0; k < 3; ++k) {
            // Staying between 0.2 and 0.8 of the board's thickness keeps grain lines clear of the
            // dark edge on boards of normal size.
            float t = dice.Range(0.2f, 0.8f);
            Rect grain = vertical ? Rect{b.x + b.w * t, r.y, 1, r.h} : Rect{r.x, b.y + b.h * t, r.w, 1};
            FillShape(img, Shape::RoundRect(grain.x, grain.y, grain.w, grain.h, 0),
                Gradient::Solid(Shade(base, 0.8f).Fade(0.35f)));
        }
    }
}

// Builds the pattern on a 64 pixel grid: a stripe 22 wide, then a column of motifs centred in the
// space that remains, at (22 + 64) / 2 = 43.
void Wallpaper(Image& img, const Rect& r, const Color& base, const Color& motif, uint32_t seed)
{
    FillShape(img, Shape::RoundRect(r.x, r.y, r.w, r.h, 0), Gradient::Solid(base));
    NoiseFill(img, r, base.Fade(0), Shade(base, 1.15f).Fade(0.35f), 90, 4, seed);
    for (float x = r.x; x < r.x + r.w; x += 64) {
        FillShape(img, Shape::RoundRect(x, r.y, 22, r.h, 0), Gradient::Solid(Shade(base, 1.08f).Fade(0.6f)));
        // Odd columns start half a step lower, so motifs alternate. With r at the origin, column 0
        // starts at y 24 and column 1 at 56. The parity comes from the absolute x, not the
        // distance from r.x.
        for (float y = r.y + 24 + (int(x / 64) % 2) * 32; y < r.y + r.h; y += 64) {
            Shape d = Shape::RegularPolygon(x + 43, y, 9, 4, 0);
            FillShape(img, d, Gradient::Solid(motif));
            FillShape(img, Shape::Circle(x + 43, y, 3), Gradient::Solid(Shade(base, 0.9f)));
        }
    }
}

// (x, y) is the bottom left corner, and lean pushes only the top edge sideways, so the book keeps
// its foot on the shelf.
void Book(Pen& p, float x, float y, float w, float h, const Color& c, float lean)
{
    Shape s = Shape::Polygon({{x, y}, {x + w, y}, {x + w + lean, y - h}, {x + lean, y - h}});
    p.Part(s, Shade(c, 1.1f), Shade(c, 0.8f));
    float bandY = y - h * 0.22f, band2 = y - h * 0.78f;
    for (float by : {bandY, band2}) {
        // The share of the height reached by the band, used to slide it along with the slant. With
        // lean 14 the lower band moves by about 3.1 and the upper by 10.9.
        float f = (y - by) / h;
        float bx = x + lean * f;
        FillShape(p.Canvas(), Shape::Polygon({{bx + 1, by - 2}, {bx + w - 1, by - 2}, {bx + w - 1, by + 2}, {bx + 1, by + 2}}),
            Gradient::Solid(Hex(0xE8C060, 0.85f)));
    }
}

// Fills the shelf from x0 to the right until fewer than 12 pixels are left or the next random
// width would pass x1, so a small gap may remain at the end.
void BookRow(Pen& p, Dice& dice, float x0, float x1, float y, float maxH)
{
    static const uint32_t colours[] = {0x8E2B2B, 0x2E4E7E, 0x3E6B3A, 0x6B4A8E, 0xA8742C, 0x2F6E6E, 0x7A2E4E,
        0x5A4030, 0xB0503A, 0x44507A};
    float x = x0;
    while (x < x1 - 12) {
        float w = dice.Range(13, 26);
        if (x + w > x1)
            break;
        float h = maxH * dice.Range(0.7f, 1.0f);
        // The bounds passed to Int must match the ten entries of the colour table.
        Color c = Hex(colours[dice.Int(0, 9)]);
        // The chance is drawn before the room is tested, so each book uses up the same number of
        // draws whether or not a leaning one would fit.
        if (dice.Unit() < 0.1f && x + w + 20 < x1) {
            // A leaning book fills a gap.
            Book(p, x + 2, y, w, h * 0.95f, c, 14);
            // The leaning book starts 2 in and its top reaches 14 further right, so it ends at w +
            // 16, and the step leaves 2 spare.
            x += w + 18;
        } else {
            Book(p, x, y, w, h, c);
            x += w + 1;
        }
    }
}

// The body's fill is translucent, so the ink that Part lays beneath the whole shape darkens it
// like glass. The lid reaches 2 pixels down over the body to hide the joint.
void Jar(Pen& p, float cx, float bottom, float w, float h, const Color& c)
{
    p.Part(Shape::RoundRect(cx - w / 2, bottom - h, w, h, w * 0.25f), c.Fade(0.85f), Shade(c, 0.7f).Fade(0.9f));
    p.Part(Shape::RoundRect(cx - w * 0.4f, bottom - h - 8, w * 0.8f, 10, 3), Hex(0x8A6A48));
    p.Shine(cx - w * 0.22f, bottom - h * 0.6f, w * 0.08f, h * 0.25f, 0.5f);
}

// The flowers go first and the vase last, so its body hides where the stems start, just below the
// mouth. size is not the full height: the mouth is at 0.62 of it, and flower centres can rise to
// 1.6 times size above the bottom.
void Vase(Pen& p, float cx, float bottom, float size, const Color& c, Dice& dice)
{
    float s = size;
    for (int k = 0; k < 6; ++k) {
        float a = dice.Range(-1.1f, 1.1f);
        float len = s * dice.Range(0.7f, 1.0f);
        // Angle 0 points straight up. The sideways reach is cut to 0.7 to keep the bunch narrower
        // than it is tall.
        float tx = cx + std::sin(a) * len * 0.7f, ty = bottom - s * 0.6f - std::cos(a) * len;
        p.Line(cx, bottom - s * 0.6f, tx, ty, 2.5f, Hex(0x3E7A2E));
        static const uint32_t petals[] = {0xE84A5A, 0xF6C83A, 0xF2F0E8, 0xB070D0, 0xF08A3A};
        Flower(p, tx, ty, s * 0.12f, Hex(petals[dice.Int(0, 4)]));
    }
    p.Part(Shape::Polygon({{cx - s * 0.18f, bottom - s * 0.62f}, {cx + s * 0.18f, bottom - s * 0.62f},
               {cx + s * 0.3f, bottom - s * 0.3f}, {cx + s * 0.2f, bottom}, {cx - s * 0.2f, bottom},
               {cx - s * 0.3f, bottom - s * 0.3f}}),
        c);
    p.Shine(cx - s * 0.12f, bottom - s * 0.35f, s * 0.04f, s * 0.12f, 0.5f);
}

// Petal centres sit at distance r with radius 0.75 * r, so neighbours overlap and the whole flower
// reaches 1.75 * r. They leave a hole of 0.25 * r in the middle, which the yellow centre covers.
void Flower(Pen& p, float cx, float cy, float r, const Color& petals)
{
    for (int k = 0; k < 5; ++k) {
        float a = float(k) * 2 * kPi / 5;
        p.Part(Shape::Circle(cx + std::cos(a) * r, cy + std::sin(a) * r, r * 0.75f), petals);
    }
    p.Flat(Shape::Circle(cx, cy, r * 0.55f), Hex(0xF6D040));
}

// Leaves fan out from one point at 0.35 of the size, and the pot, whose top is at 0.38, is painted
// afterwards to cover their base.
void PottedPlant(Pen& p, float cx, float bottom, float size, Dice& dice)
{
    for (int k = 0; k < 9; ++k) {
        float a = dice.Range(-1.3f, 1.3f);
        float len = size * dice.Range(0.55f, 0.95f);
        float bx = cx, by = bottom - size * 0.35f;
        float tx = bx + std::sin(a) * len, ty = by - std::cos(a) * len;
        float mx = (bx + tx) / 2, my = (by + ty) / 2;
        // Dividing by len makes the leaf's direction a unit vector; turned a quarter and scaled,
        // it sets the leaf's half width at its middle. size must not be zero.
        float nx = -(ty - by) / len * size * 0.09f, ny = (tx - bx) / len * size * 0.09f;
        p.Part(Shape::Polygon({{bx, by}, {mx + nx, my + ny}, {tx, ty}, {mx - nx, my - ny}}),
            Hex(k % 2 ? 0x4E9A3C : 0x3A7A2E));
    }
    p.Part(Shape::Polygon({{cx - size * 0.28f, bottom - size * 0.38f}, {cx + size * 0.28f, bottom - size * 0.38f},
               {cx + size * 0.22f, bottom}, {cx - size * 0.22f, bottom}}),
        Hex(0xB8603A));
    p.Part(Shape::RoundRect(cx - size * 0.31f, bottom - size * 0.42f, size * 0.62f, size * 0.08f, 2), Hex(0xC8704A));
}

// The stem overlaps both the foot and the bottom of the sphere slightly, so no gap shows between
// them.
void Globe(Pen& p, float cx, float bottom, float size)
{
    float r = size * 0.36f;
    float cy = bottom - size * 0.55f;
    p.Part(Shape::Polygon({{cx - size * 0.22f, bottom}, {cx + size * 0.22f, bottom}, {cx + size * 0.06f, bottom - size * 0.12f},
               {cx - size * 0.06f, bottom - size * 0.12f}}),
        Hex(0x6A4020));
    p.Part(Shape::RoundRect(cx - 3, bottom - size * 0.2f, 6, size * 0.1f, 1), Hex(0x6A4020));
    p.Part(Shape::Circle(cx, cy, r), Hex(0x5A9AD0), Hex(0x2E5E90));
    // Seeding from the position gives a globe the same land each time it is drawn there, without
    // touching the scene's dice. The sum must not be negative, because it is converted to an
    // unsigned number.
    Dice dice(uint32_t(cx * 7 + bottom));
    for (int k = 0; k < 4; ++k) {
        // Nothing clips the land to the sphere. Offsets of at most half the radius, with half axes
        // up to 0.32 and 0.25 of it, keep even a corner patch just inside.
        float ax = cx + dice.Range(-0.5f, 0.5f) * r, ay = cy + dice.Range(-0.5f, 0.5f) * r;
        p.Flat(Shape::Ellipse(ax, ay, r * dice.Range(0.15f, 0.32f), r * dice.Range(0.1f, 0.25f)), Hex(0x6AAA4A));
    }
    StrokeShape(p.Canvas(), Shape::Circle(cx, cy, r + 5), 3, Gradient::Solid(Hex(0xC89A3A)));
}

void Painting(Pen& p, float x, float y, float w, float h, uint32_t seed)
{
    p.Part(Shape::RoundRect(x, y, w, h, 2), Hex(0xC89A3A), Hex(0x8A6420));
    // The frame takes 10 pixels on each side, so w and h must be more than 20 to leave room for
    // the picture.
    Rect in{x + 10, y + 10, w - 20, h - 20};
    FillShape(p.Canvas(), Shape::RoundRect(in.x, in.y, in.w, in.h, 0), Gradient::Vertical(in, Hex(0x9ACBE8), Hex(0xF2D8A8)));
    Dice dice(seed);
    // Hills and a small tree.
    std::vector<Point> hill;
    hill.push_back({in.x, in.y + in.h});
    for (int k = 0; k <= 10; ++k) {
        float t = float(k) / 10;
        // The ridge stays between 0.5 and 0.74 of the picture's height from the top. The two
        // bottom corners added around the loop close it into a filled hill.
        hill.push_back({in.x + in.w * t, in.y + in.h * (0.62f + 0.12f * std::sin(t * 5 + dice.Range(0, 2)))});
    }
    hill.push_back({in.x + in.w, in.y + in.h});
    FillShape(p.Canvas(), Shape::Polygon(hill), Gradient::Vertical(in, Hex(0x7AB050), Hex(0x3E7A2E)));
    FillShape(p.Canvas(), Shape::Circle(in.x + in.w * 0.75f, in.y + in.h * 0.25f, in.h * 0.1f), Gradient::Solid(Hex(0xFFF0B0)));
    FillShape(p.Canvas(), Shape::RoundRect(in.x + in.w * 0.28f, in.y + in.h * 0.42f, 4, in.h * 0.25f, 1),
        Gradient::Solid(Hex(0x5A3418)));
    // Adding 2 centres the crown on the trunk, which is 4 wide, and the crown covers the trunk's
    // top.
    FillShape(p.Canvas(), Shape::Circle(in.x + in.w * 0.28f + 2, in.y + in.h * 0.4f, in.h * 0.13f), Gradient::Solid(Hex(0x2E6A2A)));
}

// The outer edge hangs straight while the inner edge is drawn in at the tie. For either side the
// pinch lies 0.45 of the width from the outer edge: with w 100 the curtain is 45 wide there.
void Curtain(Pen& p, float x, float y, float w, float h, const Color& c, bool left)
{
    // Folds: vertical bands of light and shade, gathered at a tie-back.
    float tieY = y + h * 0.55f;
    std::vector<Point> outline;
    float inner = left ? x + w : x;
    float outer = left ? x : x + w;
    float pinch = left ? x + w * 0.45f : x + w * 0.55f;
    outline = {{outer, y}, {inner, y}, {inner, y + 10}, {pinch, tieY}, {inner, y + h}, {outer, y + h}};
    p.Part(Shape::Polygon(outline), c);
    int folds = 5;
    for (int k = 0; k < folds; ++k) {
        float t = (float(k) + 0.5f) / float(folds);
        float topX = x + w * t;
        float midX = outer + (pinch - outer) * t;
        float botX = x + w * t;
        p.Flat(Shape::Polygon({{topX - 3, y + 4}, {topX + 3, y + 4}, {midX + 2, tieY}, {botX + 4, y + h - 2},
                   {botX - 4, y + h - 2}, {midX - 2, tieY}}),
            Shade(c, 0.72f).Fade(0.7f));
    }
    // The tie goes on last, across the folds where they are narrowest.
    p.Part(Shape::RoundRect(std::min(outer, pinch) + (left ? 0 : 0), tieY - 6, std::fabs(pinch - outer) + 6, 12, 5),
        Hex(0xD8A840));
}

// The trim is painted as a full ellipse and the field on top leaves 12 pixels of it at the sides
// and 8 at top and bottom. The ring of motifs sits further in, so rx must exceed 30 and ry 18.
void Rug(Pen& p, float cx, float cy, float rx, float ry, const Color& c, const Color& trim)
{
    p.Part(Shape::Ellipse(cx, cy, rx, ry), trim);
    p.Flat(Shape::Ellipse(cx, cy, rx - 12, ry - 8), Shade(c, 1.05f), Shade(c, 0.85f));
    for (int k = 0; k < 18; ++k) {
        float a = float(k) * 2 * kPi / 18;
        p.Flat(Shape::RegularPolygon(cx + std::cos(a) * (rx - 30), cy + std::sin(a) * (ry - 18), 7, 4, 0),
            trim.Fade(0.9f));
    }
    p.Flat(Shape::Ellipse(cx, cy, rx * 0.4f, ry * 0.45f), trim.Fade(0.55f));
    p.Flat(Shape::Ellipse(cx, cy, rx * 0.3f, ry * 0.32f), Shade(c, 0.8f));
}

void Papers(Pen& p, Dice& dice, float x, float y, int count)
{
    for (int k = 0; k < count; ++k) {
        float cx = x + dice.Range(-40, 40), cy = y + dice.Range(-8, 8);
        float a = dice.Range(-0.5f, 0.5f);
        float w = 46, h = 30;
        float c = std::cos(a), s = std::sin(a);
        // Turns the sheet by a and flattens it to 0.4, as if lying on a table: with a = 0 a sheet
        // of 46 by 30 covers 46 by 12.
        auto pt = [&](float u, float v) { return Point{cx + u * c - v * s * 0.4f, cy + u * s * 0.4f + v * c * 0.4f}; };
        p.Part(Shape::Polygon({pt(-w / 2, -h / 2), pt(w / 2, -h / 2), pt(w / 2, h / 2), pt(-w / 2, h / 2)}),
            Hex(0xF4ECD8), Hex(0xDCD0B4));
    }
}

// The tail comes before the body and the ears before the head, so each joint is overlapped by the
// part painted after it.
void Cat(Pen& p, float cx, float bottom, float size, const Color& c)
{
    float s = size;
    // A cat curled up asleep.
    p.Part(Shape::Ellipse(cx + s * 0.35f, bottom - s * 0.12f, s * 0.28f, s * 0.09f), c);
    p.Part(Shape::Ellipse(cx, bottom - s * 0.25f, s * 0.45f, s * 0.25f), c);
    p.Part(Shape::Polygon({{cx - s * 0.48f, bottom - s * 0.42f}, {cx - s * 0.42f, bottom - s * 0.62f},
               {cx - s * 0.32f, bottom - s * 0.45f}}),
        c);
    p.Part(Shape::Polygon({{cx - s * 0.26f, bottom - s * 0.46f}, {cx - s * 0.18f, bottom - s * 0.64f},
               {cx - s * 0.1f, bottom - s * 0.44f}}),
        c);
    p.Part(Shape::Circle(cx - s * 0.3f, bottom - s * 0.3f, s * 0.18f), c);
    p.Line(cx - s * 0.38f, bottom - s * 0.32f, cx - s * 0.32f, bottom - s * 0.31f, 1.6f, kInk);
    p.Line(cx - s * 0.26f, bottom - s * 0.32f, cx - s * 0.2f, bottom - s * 0.31f, 1.6f, kInk);
    // Here dy moves the stripe sideways: one runs from 0 to 0.05 of the size, the other from 0.1
    // to 0.15.
    for (float dy : {0.0f, 0.1f})
        p.Line(cx + s * (0.0f + dy), bottom - s * 0.42f, cx + s * (0.05f + dy), bottom - s * 0.1f, 2, Shade(c, 0.7f));
}

void Barrel(Pen& p, float cx, float bottom, float w, float h)
{
    Shape body = Shape::Polygon({{cx - w * 0.42f, bottom - h}, {cx + w * 0.42f, bottom - h}, {cx + w * 0.5f, bottom - h * 0.5f},
        {cx + w * 0.42f, bottom}, {cx - w * 0.42f, bottom}, {cx - w * 0.5f, bottom - h * 0.5f}});
    p.Part(body, Hex(0xA86A34), Hex(0x6A4020));
    // At these heights the body is about 0.9 * w wide, so a hoop of 0.94 * w stands out a little
    // on both sides.
    for (float t : {0.18f, 0.82f})
        p.Flat(Shape::RoundRect(cx - w * 0.47f, bottom - h * t - 4, w * 0.94f, 8, 2), Hex(0x4A4A50));
    for (float t : {-0.25f, 0.0f, 0.25f})
        p.Line(cx + w * t, bottom - h + 4, cx + w * t * 1.1f, bottom - 4, 1.4f, Hex(0x5A3418, 0.7f));
    p.Part(Shape::Ellipse(cx, bottom - h, w * 0.42f, h * 0.07f), Hex(0xB87A44));
}

void Crate(Pen& p, float x, float y, float w, float h, const Color& c)
{
    p.Part(Shape::RoundRect(x, y, w, h, 2), c);
    for (float t : {0.33f, 0.66f})
        p.Line(x + 3, y + h * t, x + w - 3, y + h * t, 2, Shade(c, 0.6f));
    p.Line(x + 4, y + 4, x + w - 4, y + h - 4, 4, Shade(c, 0.8f));
    StrokeShape(p.Canvas(), Shape::RoundRect(x, y, w, h, 2), 5, Gradient::Solid(Shade(c, 0.75f)));
}

// Stacks three rows, each 0.28 of the width narrower than the one below, and spreads its fruits
// evenly from edge to edge. With width 100 and r 10 the rows hold 5, 3 and 2 fruits. colours must
// not be empty, and r must be above zero.
void FruitPile(Pen& p, Dice& dice, float cx, float bottom, float width, const std::vector<Color>& colours, float r)
{
    int rows = 3;
    for (int row = 0; row < rows; ++row) {
        float rowW = width * (1.0f - 0.28f * float(row));
        int n = std::max(1, int(rowW / (2 * r)));
        for (int k = 0; k < n; ++k) {
            // A lone fruit has no spacing to work out, so 0.5 centres it and avoids dividing by
            // zero.
            float x = cx - rowW / 2 + r + (rowW - 2 * r) * (n > 1 ? float(k) / float(n - 1) : 0.5f);
            // Rows rise by 1.55 * r rather than a full diameter, so upper fruits nest into the row
            // below.
            float y = bottom - r - float(row) * r * 1.55f;
            Color c = colours[size_t(dice.Int(0, int(colours.size()) - 1))];
            p.Part(Shape::Circle(x + dice.Range(-2, 2), y, r * dice.Range(0.9f, 1.05f)), c);
            p.Shine(x - r * 0.35f, y - r * 0.35f, r * 0.25f, r * 0.2f, 0.5f);
        }
    }
}

// Draws rings from the outside in. A step of 7 with bands of 5 leaves 2 between them for ink: r =
// 25 gives rings at 25, 18 and 11. A radius of 4 or less draws nothing.
void RopeCoil(Pen& p, float cx, float cy, float r)
{
    for (float k = r; k > 4; k -= 7)
        p.Ring(cx, cy, k, 5, Hex(0xC8A870));
}

// The puffs have no outline, which would show them as separate circles, and they share one
// gradient box around the whole cloud so that the shading runs on from puff to puff.
void Cloud(Pen& p, float cx, float cy, float size, float alpha)
{
    Color c = Hex(0xFFFFFF, alpha);
    for (auto [dx, dy, r] : {std::tuple{-0.35f, 0.1f, 0.28f}, {0.0f, -0.08f, 0.36f}, {0.35f, 0.08f, 0.26f},
             {0.12f, 0.14f, 0.3f}, {-0.15f, 0.16f, 0.26f}})
        FillShape(p.Canvas(), Shape::Circle(cx + dx * size, cy + dy * size, r * size),
            Gradient::Vertical(Rect{cx - size, cy - size * 0.4f, size * 2, size * 0.8f}, c, Hex(0xD8E4F0, alpha)));
}

void Gull(Pen& p, float cx, float cy, float size)
{
    p.Line(cx - size, cy - size * 0.3f, cx, cy, 2.5f, Hex(0x404850));
    p.Line(cx, cy, cx + size, cy - size * 0.3f, 2.5f, Hex(0x404850));
}

// The offsets are shares of size measured from the foot, with negative values going up. The crown
// covers the trunk's top, and the tree stands 1.1 * size tall.
void Tree(Pen& p, float cx, float bottom, float size, const Color& leaves)
{
    p.Part(Shape::Polygon({{cx - size * 0.07f, bottom}, {cx + size * 0.07f, bottom}, {cx + size * 0.05f, bottom - size * 0.5f},
               {cx - size * 0.05f, bottom - size * 0.5f}}),
        Hex(0x7A4E28));
    // The first entry names std::tuple to fix the list's element type; the bare braces after it
    // are converted to that type.
    for (auto [dx, dy, r] : {std::tuple{0.0f, -0.78f, 0.32f}, {-0.22f, -0.6f, 0.25f}, {0.22f, -0.6f, 0.25f},
             {0.0f, -0.55f, 0.28f}})
        p.Part(Shape::Circle(cx + dx * size, bottom + dy * size, r * size), leaves);
}

// h is the height of the wall alone. The roof overlaps it by 2, overhangs by 10 on each side and
// peaks 0.55 * h above it, so h = 100 makes a house 155 tall.
void House(Pen& p, float x, float bottom, float w, float h, const Color& wall, const Color& roof)
{
    p.Part(Shape::RoundRect(x, bottom - h, w, h, 1), wall);
    p.Part(Shape::Polygon({{x - 10, bottom - h + 2}, {x + w / 2, bottom - h - h * 0.55f}, {x + w + 10, bottom - h + 2}}),
        roof);
}

} // namespace bake::hog

namespace bake::hog {

// The lid overlaps the body by 4 pixels and juts out 3 on each side; the clasp starts right at its
// lower edge.
void Box(Pen& p, float x, float bottom, float w, float h, const Color& c)
{
    p.Part(Shape::RoundRect(x, bottom - h, w, h, 3), c);
    p.Part(Shape::RoundRect(x - 3, bottom - h - 6, w + 6, 10, 3), Shade(c, 1.15f));
    p.Flat(Shape::RoundRect(x + w / 2 - 4, bottom - h + 4, 8, 8, 2), Hex(0xD8B050));
}

void Scroll(Pen& p, float x0, float x1, float bottom, float r)
{
    p.Part(Shape::RoundRect(x0, bottom - 2 * r, x1 - x0, 2 * r, r), Hex(0xF0E2BE), Hex(0xC8B488));
    p.Part(Shape::Ellipse(x1, bottom - r, r * 0.5f, r), Hex(0xE8D8B0));
    p.Flat(Shape::RoundRect((x0 + x1) / 2 - 3, bottom - 2 * r, 6, 2 * r, 1), Hex(0xA83A2A));
}

// Builds upwards from bottom, moving y to each book's top before the next is drawn. A count of
// zero draws nothing.
void BookStack(Pen& p, Dice& dice, float cx, float bottom, int count, float w)
{
    static const uint32_t colours[] = {0x8E2B2B, 0x2E4E7E, 0x3E6B3A, 0x6B4A8E, 0xA8742C, 0x2F6E6E};
    float y = bottom;
    for (int k = 0; k < count; ++k) {
        float bw = w * dice.Range(0.82f, 1.0f), bh = dice.Range(11, 16);
        float x = cx - bw / 2 + dice.Range(-5, 5);
        Color c = Hex(colours[dice.Int(0, 5)]);
        p.Part(Shape::RoundRect(x, y - bh, bw, bh, 2), c);
        p.Flat(Shape::RoundRect(x + bw - 8, y - bh + 2, 5, bh - 4, 1), Hex(0xF2E8D0));
        // The extra 1.5 leaves room for the outline between books: one 14 thick lifts the next by
        // 15.5.
        y -= bh + 1.5f;
    }
}

// The fruits are painted first and the bowl then hides their lower parts. Odd fruits sit 0.1 * w
// higher, which breaks up the row.
void Bowl(Pen& p, Dice& dice, float cx, float bottom, float w, const Color& c)
{
    std::vector<Color> fruit = {Hex(0xD8302A), Hex(0xF08A24), Hex(0x8AC03A), Hex(0xF6D040)};
    for (int k = 0; k < 5; ++k) {
        float x = cx + (float(k) - 2) * w * 0.16f, y = bottom - w * 0.32f - (k % 2) * w * 0.1f;
        p.Part(Shape::Circle(x, y, w * 0.13f), fruit[size_t(dice.Int(0, 3))]);
    }
    std::vector<Point> bowl;
    for (int i = 0; i <= 16; ++i) {
        float a = 3.14159265f * float(i) / 16;
        // With y growing downwards, angles from 0 to pi trace the lower half of an ellipse. It
        // touches bottom at the middle, and the straight closing edge forms the rim.
        bowl.push_back({cx + std::cos(a) * w / 2, bottom - w * 0.3f + std::sin(a) * w * 0.3f});
    }
    p.Part(Shape::Polygon(bowl), c);
    p.Flat(Shape::RoundRect(cx - w * 0.3f, bottom - w * 0.26f, w * 0.6f, 3, 1), Shade(c, 1.3f));
}

void Yarn(Pen& p, float cx, float cy, float r, const Color& c)
{
    p.Part(Shape::Circle(cx, cy, r), c);
    // Each strand joins a point to one nearly opposite, turned 0.5 radians further. It thus misses
    // the centre by about 0.22 * r, and the strands cross like wound thread instead of meeting in
    // one spot.
    for (float a = 0; a < 3.0f; a += 0.6f)
        p.Line(cx + std::cos(a) * r * 0.9f, cy + std::sin(a) * r * 0.9f, cx - std::cos(a + 0.5f) * r * 0.9f,
            cy - std::sin(a + 0.5f) * r * 0.9f, 1.3f, Shade(c, 0.7f));
}

// The body spans 0 to 0.8 of the size, and the ears raise the total to 0.9. The pale belly ends
// just below the beak, so it doesn't cover it.
void Owl(Pen& p, float cx, float bottom, float s, const Color& c)
{
    p.Part(Shape::Ellipse(cx, bottom - s * 0.4f, s * 0.32f, s * 0.4f), c);
    p.Part(Shape::Polygon({{cx - s * 0.3f, bottom - s * 0.72f}, {cx - s * 0.22f, bottom - s * 0.9f}, {cx - s * 0.1f, bottom - s * 0.74f}}), c);
    p.Part(Shape::Polygon({{cx + s * 0.3f, bottom - s * 0.72f}, {cx + s * 0.22f, bottom - s * 0.9f}, {cx + s * 0.1f, bottom - s * 0.74f}}), c);
    for (float dx : {-0.12f, 0.12f}) {
        p.Part(Shape::Circle(cx + dx * s, bottom - s * 0.58f, s * 0.11f), Hex(0xF2E8D0));
        p.Flat(Shape::Circle(cx + dx * s, bottom - s * 0.58f, s * 0.05f), Hex(0x1A1A1A));
    }
    p.Flat(Shape::Polygon({{cx - s * 0.04f, bottom - s * 0.5f}, {cx + s * 0.04f, bottom - s * 0.5f}, {cx, bottom - s * 0.42f}}), Hex(0xE8A030));
    p.Flat(Shape::Ellipse(cx, bottom - s * 0.25f, s * 0.18f, s * 0.16f), Shade(c, 1.25f));
}

void Plate(Pen& p, float cx, float cy, float r, const Color& c)
{
    p.Part(Shape::Circle(cx, cy, r), Hex(0xF2EEE4));
    StrokeShape(p.Canvas(), Shape::Circle(cx, cy, r - 3), 4, Gradient::Solid(c));
    p.Flat(Shape::Circle(cx, cy, r * 0.35f), c.Fade(0.6f));
}

void Pencils(Pen& p, float cx, float bottom, float s)
{
    static const uint32_t colours[] = {0xD8302A, 0x3A6FC4, 0xF6D040, 0x4E9A3C};
    for (int k = 0; k < 4; ++k) {
        float dx = (float(k) - 1.5f) * s * 0.12f;
        p.Part(Shape::Polygon({{cx + dx - 2, bottom - s * 0.4f}, {cx + dx + 2, bottom - s * 0.4f}, {cx + dx * 2.2f + 2, bottom - s}, {cx + dx * 2.2f - 2, bottom - s}}),
            Hex(colours[k]));
    }
    p.Part(Shape::RoundRect(cx - s * 0.22f, bottom - s * 0.5f, s * 0.44f, s * 0.5f, 3), Hex(0x6A8AA8));
}

// angle is in radians and turns the envelope about its centre. The flap's two lines run from the
// top corners to that centre, where the seal covers their meeting point.
void Envelope(Pen& p, float cx, float cy, float w, float angle)
{
    float h = w * 0.62f, c = std::cos(angle), s = std::sin(angle);
    auto pt = [&](float u, float v) { return Point{cx + u * c - v * s, cy + u * s + v * c}; };
    p.Part(Shape::Polygon({pt(-w / 2, -h / 2), pt(w / 2, -h / 2), pt(w / 2, h / 2), pt(-w / 2, h / 2)}), Hex(0xF2E6CC));
    p.Line(pt(-w / 2, -h / 2).x, pt(-w / 2, -h / 2).y, pt(0, 0).x, pt(0, 0).y, 1.5f, Hex(0xB8A888));
    p.Line(pt(w / 2, -h / 2).x, pt(w / 2, -h / 2).y, pt(0, 0).x, pt(0, 0).y, 1.5f, Hex(0xB8A888));
    p.Flat(Shape::Circle(pt(0, 0).x, pt(0, 0).y, w * 0.06f), Hex(0xB8302A));
}

// The straps run from the lid's top down to the floor, so they must come after both body and lid.
// The lock then straddles the lid's lower edge.
void Trunk(Pen& p, float x, float bottom, float w, float h)
{
    p.Part(Shape::RoundRect(x, bottom - h, w, h, 6), Hex(0x7A4422));
    p.Part(Shape::RoundRect(x - 3, bottom - h - 4, w + 6, h * 0.35f, 8), Hex(0x8E5630));
    for (float t : {0.2f, 0.8f})
        p.Flat(Shape::RoundRect(x + w * t - 5, bottom - h - 4, 10, h + 4, 2), Hex(0x3A3A40));
    p.Part(Shape::RoundRect(x + w / 2 - 9, bottom - h * 0.72f, 18, 16, 3), Hex(0xD8B050));
}

void Sack(Pen& p, float cx, float bottom, float w, float h)
{
    p.Part(Shape::Polygon({{cx - w * 0.5f, bottom}, {cx + w * 0.5f, bottom}, {cx + w * 0.42f, bottom - h * 0.75f},
               {cx + w * 0.18f, bottom - h}, {cx - w * 0.18f, bottom - h}, {cx - w * 0.42f, bottom - h * 0.75f}}),
        Hex(0xD8C090));
    p.Flat(Shape::RoundRect(cx - w * 0.22f, bottom - h * 0.86f, w * 0.44f, 5, 2), Hex(0x8A6A40));
    p.Line(cx - w * 0.2f, bottom - h * 0.5f, cx + w * 0.1f, bottom - h * 0.3f, 1.5f, Hex(0xA88A5A));
}

// Angles grow clockwise on screen, so 180 to 360 is the upper half circle: the handle arches above
// the rim, and the body painted next covers its outline there.
void Bucket(Pen& p, float cx, float bottom, float w, float h, const Color& c)
{
    p.Part(p.Arc(cx, bottom - h, w * 0.42f, 3, 180, 360), Hex(0x5A5A60));
    p.Part(Shape::Polygon({{cx - w / 2, bottom - h}, {cx + w / 2, bottom - h}, {cx + w * 0.38f, bottom}, {cx - w * 0.38f, bottom}}), c);
    p.Flat(Shape::RoundRect(cx - w * 0.45f, bottom - h * 0.55f, w * 0.9f, 4, 1), Shade(c, 0.7f));
}

// (x1, y1) is where the blade begins, not where the oar ends. The blade runs on for 46 with a
// round end of 7.7 beyond that. The two points must differ, or the direction would divide by zero.
void Oar(Pen& p, float x0, float y0, float x1, float y1)
{
    p.Part(p.Bar(x0, y0, x1, y1, 7), Hex(0xB8844A));
    float dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    float ux = dx / len, uy = dy / len;
    p.Part(Shape::Ellipse(x1 + ux * 24, y1 + uy * 24, 12, 12).Moved(0, 0), Hex(0xC8945A));
    p.Part(p.Bar(x1, y1, x1 + ux * 46, y1 + uy * 46, 22), Hex(0xC8945A));
}

// The string follows a parabola that hangs exactly sag below the straight line at its middle and
// 0.75 of that at a quarter of the way. It is drawn as 24 short pieces.
void Bunting(Pen& p, float x0, float y0, float x1, float y1, float sag, int flags)
{
    static const uint32_t colours[] = {0xD8302A, 0xF6D040, 0x3A6FC4, 0x4E9A3C, 0xF2F0E8};
    auto at = [&](float t) {
        return Point{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * 4 * t * (1 - t)};
    };
    for (int k = 0; k < 24; ++k) {
        Point a = at(float(k) / 24), b = at(float(k + 1) / 24);
        p.Line(a.x, a.y, b.x, b.y, 1.6f, Hex(0x4A3A2A));
    }
    for (int k = 0; k < flags; ++k) {
        float t = (float(k) + 0.5f) / float(flags);
        // Each flag takes 0.8 of its share of the string, leaving gaps between them. With 5 flags
        // the first spans t from 0.02 to 0.18.
        Point a = at(t - 0.4f / float(flags)), b = at(t + 0.4f / float(flags));
        Point m = at(t);
        p.Part(Shape::Polygon({a, b, {m.x, m.y + 26}}), Hex(colours[k % 5]));
    }
}

void Basket(Pen& p, float cx, float bottom, float w, float h)
{
    p.Part(p.Arc(cx, bottom - h, w * 0.38f, 4, 180, 360), Hex(0x9A6A3A));
    p.Part(Shape::Polygon({{cx - w / 2, bottom - h}, {cx + w / 2, bottom - h}, {cx + w * 0.4f, bottom}, {cx - w * 0.4f, bottom}}), Hex(0xC8964A));
    // Weave lines start 6 below the rim and repeat every 8, so a basket 40 high gets five of them.
    for (float y = bottom - h + 6; y < bottom; y += 8)
        p.Line(cx - w * 0.45f, y, cx + w * 0.45f, y, 1.3f, Hex(0x8A5A28));
}

void Buoy(Pen& p, float cx, float cy, float r)
{
    p.Part(Shape::Circle(cx, cy, r), Hex(0xE85A3A));
    // At the band's top and bottom the circle is 0.98 * r wide on each side, so the square corners
    // pass the fill only slightly: by 1 for r = 50, within the outline.
    p.Flat(Shape::RoundRect(cx - r, cy - r * 0.2f, 2 * r, r * 0.4f, 0), Hex(0xF2F0E8));
    p.Shine(cx - r * 0.35f, cy - r * 0.4f, r * 0.25f, r * 0.18f, 0.5f);
}

// Sets bottles side by side from x0 to the right, each step being the random width plus 3, so a
// row needs at most 21 per bottle. The neck reaches just into the body, leaving no gap.
void Bottles(Pen& p, Dice& dice, float x0, float bottom, int count)
{
    static const uint32_t colours[] = {0x3A8A5A, 0x8A4A2A, 0x4A6AA8, 0x9A8A3A};
    float x = x0;
    for (int k = 0; k < count; ++k) {
        float w = dice.Range(12, 18), h = dice.Range(36, 52);
        Color c = Hex(colours[dice.Int(0, 3)], 0.9f);
        p.Part(Shape::RoundRect(x, bottom - h * 0.7f, w, h * 0.7f, 4), c);
        p.Part(Shape::RoundRect(x + w * 0.3f, bottom - h, w * 0.4f, h * 0.32f, 2), c);
        x += w + 3;
    }
}

} // namespace bake::hog
