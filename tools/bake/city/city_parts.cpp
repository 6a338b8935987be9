/*
 * Paints parts of buildings into an Image as stacks of layers, each new layer covering the last,
 * so the order of calls inside a part is the order from back to front. Thin wrappers turn colours
 * into gradients for FillShape and StrokeShape, while a few pixel loops weigh each pixel by its
 * distance to the shape's edge, negative inside. Larger parts such as walls, roofs and doors are
 * composed from these two groups. Everything is a free function; the one thing carried between
 * calls is the window counter in Look, so the order in which windows are drawn decides which of
 * them are lit.
 */
#include "tools/bake/city/city_parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace bake {
namespace city {

namespace {

float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

// The pixels a shape may touch, clamped to the canvas.
void Span(const Image& img, const Shape& s, float margin, int* x0, int* y0, int* x1, int* y1)
{
    // The upper bounds are exclusive, hence the extra 1. A shape wholly outside the canvas gives
    // x0 >= x1 or y0 >= y1, and the callers' loops then do nothing.
    Rect b = s.Bounds();
    *x0 = std::max(0, int(std::floor(b.x - margin)));
    *y0 = std::max(0, int(std::floor(b.y - margin)));
    *x1 = std::min(img.Width(), int(std::ceil(b.x + b.w + margin)) + 1);
    *y1 = std::min(img.Height(), int(std::ceil(b.y + b.h + margin)) + 1);
}

// Lines every spacing pixels across the shape, along y (horizontal) or x.
void LinesInside(Image& img, const Shape& s, float spacing, float width, const Color& c, float offset, bool horizontal)
{
    // A zero spacing would make fmod return NaN below.
    if (s.IsEmpty() || spacing <= 0)
        return;
    int x0, y0, x1, y1;
    Span(img, s, 1, &x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // This is 0.5 minus the distance, clamped: a pixel centred on the edge counts half,
            // and one half a pixel inside counts fully, so line ends fade with the shape's edge.
            float inside = Clamp01(-0.5f - s.Distance(px, py) + 1.0f);
            if (inside <= 0)
                continue;
            float v = (horizontal ? py : px) - offset;
            // fmod keeps the sign of v, so pixels before offset are shifted up into 0..spacing;
            // otherwise the pattern would break there.
            float m = std::fmod(v, spacing);
            if (m < 0)
                m += spacing;
            // A line covers m from 0 to width, with soft sides. With spacing 5, width 1 and offset
            // 0, the pixel centre at 0.5 gets 1 and the one at 1.5 gets 0, so one row in five is
            // drawn.
            float cov = Clamp01(width + 0.5f - m) * Clamp01(m + 0.5f);
            if (cov > 0)
                img.Blend(x, y, c, cov * inside);
        }
}

} // namespace

Color Hex(uint32_t rgb, float alpha)
{
    Color c = Color::FromHex(rgb);
    c.a = alpha;
    return c;
}

// These are set by calls to Hex at start-up, so a static initialiser in another source file must
// not depend on them.
const Color kOutline = Hex(0x130F20);
const Color kMoonlight = Hex(0xBFD0FF, 0.55f);
const Color kLampGlow = Hex(0xFFB457, 0.40f);
const Color kWood = Hex(0x5C3D2A);
const Color kStone = Hex(0x6E6A86);

// Hashes the pair without any stored state, so the same seed and index give the same number on
// every run and in any call order. Both 0 and 1 can come out.
float Rand(uint32_t seed, int i)
{
    // Unsigned arithmetic wraps, which the mixing relies on. Seed 0 with index 0 stays 0 through
    // all the steps and returns 0.
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(i) * 0x85EBCA6Bu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    // 24 bits are kept because a float holds them exactly.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Takes x and y in turn; a single number left over at the end is dropped.
Shape Poly(std::initializer_list<float> xy)
{
    std::vector<Point> pts;
    const float* v = xy.begin();
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        pts.push_back(Point { v[i], v[i + 1] });
    return Shape::Polygon(pts);
}

// Runs from the bottom left corner over the arc to the bottom right. Angles go from pi to 2 pi,
// where the sine is negative, which is upwards here. With w 10 the sides end at y + 5 and the top
// touches y. h must be at least w / 2, or the base would lie above the ends of the arc.
Shape Arch(float x, float y, float w, float h)
{
    float r = w / 2;
    std::vector<Point> pts;
    pts.push_back(Point { x, y + h });
    const int n = 14;
    for (int i = 0; i <= n; ++i) {
        float a = kPi + kPi * float(i) / float(n);
        pts.push_back(Point { x + r + r * std::cos(a), y + r + r * std::sin(a) });
    }
    pts.push_back(Point { x + w, y + h });
    return Shape::Polygon(pts);
}

// The arc's first and last points both lie on yBase, so closing the polygon gives the flat base.
Shape HalfEllipse(float cx, float yBase, float rx, float ry)
{
    std::vector<Point> pts;
    const int n = 24;
    for (int i = 0; i <= n; ++i) {
        float a = kPi + kPi * float(i) / float(n);
        pts.push_back(Point { cx + rx * std::cos(a), yBase + ry * std::sin(a) });
    }
    return Shape::Polygon(pts);
}

void Fill(Image& img, const Shape& s, const Color& c)
{
    FillShape(img, s, Gradient::Solid(c));
}

// The gradient spans the shape's own bounds, so both end colours are reached whatever its size.
void FillV(Image& img, const Shape& s, const Color& top, const Color& bottom)
{
    FillShape(img, s, Gradient::Vertical(s.Bounds(), top, bottom));
}

void FillH(Image& img, const Shape& s, const Color& left, const Color& right)
{
    Rect b = s.Bounds();
    FillShape(img, s, Gradient::Linear(Point { b.x, b.y }, Point { b.x + b.w, b.y }, left, right));
}

void Stroke(Image& img, const Shape& s, float width, const Color& c)
{
    StrokeShape(img, s, width, Gradient::Solid(c));
}

void Line(Image& img, float x0, float y0, float x1, float y1, float width, const Color& c)
{
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    // Too short to have a direction; dividing by len would blow up.
    if (len < 1e-3f)
        return;
    // Half the width along the normal. From (0,0) to (10,0) with width 2 this is (0,1), giving a
    // quad from y -1 to y 1 with square ends that stop exactly at the end points.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    Fill(img, Poly({ x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny }), c);
}

void Courses(Image& img, const Shape& s, float spacing, float width, const Color& c, float offset)
{
    LinesInside(img, s, spacing, width, c, offset, true);
}

void Stripes(Image& img, const Shape& s, float spacing, float width, const Color& c, float offset)
{
    LinesInside(img, s, spacing, width, c, offset, false);
}

void Erase(Image& img, const Shape& s)
{
    if (s.IsEmpty())
        return;
    int x0, y0, x1, y1;
    Span(img, s, 1, &x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Scales the alpha by the uncovered share, so the hole gets a soft edge. The colour
            // values stay in the pixel.
            float cov = Clamp01(0.5f - s.Distance(float(x) + 0.5f, float(y) + 0.5f));
            img.At(x, y).a *= 1.0f - cov;
        }
}

void Speckle(Image& img, const Shape& s, float amount, float scale, uint32_t seed)
{
    if (s.IsEmpty() || amount <= 0)
        return;
    int x0, y0, x1, y1;
    Span(img, s, 0, &x0, &y0, &x1, &y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Skips pixels less than half a pixel inside, which leaves the soft rim as it was
            // painted.
            if (s.Distance(float(x) + 0.5f, float(y) + 0.5f) > -0.5f)
                continue;
            // Centred on zero so that it both lightens and darkens. A noise value of 0.75 with
            // amount 0.1 gives a factor of 1.05. Since it multiplies what is already there, the
            // body must be painted before this is called.
            float n = FractalNoise(float(x), float(y), scale, 3, seed) - 0.5f;
            Color& c = img.At(x, y);
            float f = 1.0f + n * 2.0f * amount;
            c.r = Clamp01(c.r * f);
            c.g = Clamp01(c.g * f);
            c.b = Clamp01(c.b * f);
        }
}

void Wall(Image& img, const Shape& s, const Color& c, uint32_t seed, float speckle)
{
    FillV(img, s, Shade(c, 1.04f), Shade(c, 0.62f));
    Speckle(img, s, speckle, 7, seed);
    // The moon's light on the left edge, fading inwards.
    Rect b = s.Bounds();
    // The rim is 8 pixels wide, or 30% of a narrow wall: 6 pixels for a width of 20.
    FillShape(img, s,
        Gradient::Linear(Point { b.x, b.y }, Point { b.x + std::min(8.0f, b.w * 0.3f), b.y }, kMoonlight.Fade(0.55f),
            kMoonlight.Fade(0.0f)));
    // Drawn last so the speckle and the rim do not touch the outline.
    Stroke(img, s, 1.4f, kOutline);
}

void WallRect(Image& img, float x, float y, float w, float h, const Color& c, uint32_t seed)
{
    Wall(img, Shape::RoundRect(x, y, w, h, 1), c, seed);
}

void Window(Image& img, Look& look, float x, float y, float w, float h, bool arched, int forceLit)
{
    // A forced window does not advance the look's counter, so adding one leaves the lighting of
    // the others unchanged. Any forced value of 0 or more except 1 means dark.
    bool lit = forceLit >= 0 ? forceLit == 1 : look.NextLit();
    Shape frame = arched ? Arch(x - 1.6f, y - 1.6f, w + 3.2f, h + 3.2f) : Shape::RoundRect(x - 1.6f, y - 1.6f, w + 3.2f, h + 3.2f, 1);
    Shape glass = arched ? Arch(x, y, w, h) : Shape::RoundRect(x, y, w, h, 0.5f);
    if (lit)
        OuterGlow(img, glass, 6 + w * 0.5f, kLampGlow);
    Fill(img, frame, Hex(0x1E1528));
    if (lit) {
        FillV(img, glass, Hex(0xFFF2BE), Hex(0xFFA63C));
    } else {
        FillV(img, glass, Hex(0x3C4A78), Hex(0x1A2040));
        Line(img, x + w * 0.2f, y + h * 0.75f, x + w * 0.7f, y + h * 0.2f, std::max(1.0f, w * 0.12f), Hex(0xA8BCF0, 0.30f));
    }
    Color bar = lit ? Hex(0x6A3A1E) : Hex(0x15101E);
    // Small panes get no bars, which would fill them. In an arched window the upright starts where
    // the curve meets the straight sides.
    if (w >= 7)
        Line(img, x + w / 2, y + (arched ? w / 2 : 0), x + w / 2, y + h, 1.2f, bar);
    if (h >= 9)
        Line(img, x, y + h * 0.52f, x + w, y + h * 0.52f, 1.2f, bar);
    // The sill.
    Fill(img, Shape::RoundRect(x - 2.5f, y + h + 0.5f, w + 5, 2.5f, 0.8f), Shade(look.trim, 0.95f));
}

void WindowRow(Image& img, Look& look, float x0, float x1, float y, float w, float h, int n, bool arched)
{
    if (n <= 0)
        return;
    // Each window is centred in its own equal slot: from 0 to 90 with n 3 the centres are 15, 45
    // and 75, leaving half a slot free at both ends.
    float step = (x1 - x0) / float(n);
    for (int i = 0; i < n; ++i)
        Window(img, look, x0 + step * (float(i) + 0.5f) - w / 2, y, w, h, arched);
}

void Door(Image& img, float cx, float yBottom, float w, float h, const Color& wood, bool lamp)
{
    // The frame is 2 pixels larger at the sides and top but ends on yBottom like the leaf, so both
    // stand on the same ground.
    Shape frame = Arch(cx - w / 2 - 2, yBottom - h - 2, w + 4, h + 2);
    Fill(img, frame, Hex(0x241A22));
    Shape leaf = Arch(cx - w / 2, yBottom - h, w, h);
    FillV(img, leaf, Shade(wood, 1.15f), Shade(wood, 0.7f));
    // Counted from the leaf's left edge so the planks move with the door. A width of 12 puts a
    // line every 4 pixels.
    Stripes(img, leaf, std::max(3.0f, w / 3), 1, Shade(wood, 0.55f), cx - w / 2);
    Fill(img, Shape::Circle(cx + w * 0.28f, yBottom - h * 0.45f, std::max(1.0f, w * 0.07f)), Hex(0xE8C060));
    if (lamp)
        Lantern(img, cx + w / 2 + 5, yBottom - h * 0.85f, 4, Hex(0xFFD27A));
}

// yTop must be above yBase, that is, the smaller number. The ridge sits midway between x0 and x1,
// and the overhang widens only the foot.
void Gable(Image& img, float x0, float x1, float yBase, float yTop, float over, const Color& c)
{
    float mid = (x0 + x1) / 2;
    Shape roof = Poly({ x0 - over, yBase, mid, yTop, x1 + over, yBase });
    FillH(img, roof, Shade(c, 1.25f), Shade(c, 0.7f));
    Courses(img, roof, 5, 1.1f, Shade(c, 0.55f).Fade(0.6f), yTop + 2);
    // Moonlight along the left slope.
    Line(img, x0 - over + 1, yBase - 1, mid, yTop + 1, 1.6f, kMoonlight);
    Stroke(img, roof, 1.4f, kOutline);
}

void Cone(Image& img, float cx, float yBase, float hw, float h, const Color& c)
{
    Shape roof = Poly({ cx - hw, yBase, cx, yBase - h, cx + hw, yBase });
    FillH(img, roof, Shade(c, 1.3f), Shade(c, 0.65f));
    Courses(img, roof, 5, 1.0f, Shade(c, 0.5f).Fade(0.55f), yBase - h);
    Line(img, cx - hw + 1, yBase - 1, cx, yBase - h + 1, 1.4f, kMoonlight);
    Stroke(img, roof, 1.3f, kOutline);
    // The knob goes on after the outline to hide the sharp tip. Its radius stays at 1.5 until hw
    // exceeds 12.5.
    Fill(img, Shape::Circle(cx, yBase - h, std::max(1.5f, hw * 0.12f)), Hex(0xE2B75A));
}

void Dome(Image& img, float cx, float yBase, float rx, float ry, const Color& c)
{
    Shape d = HalfEllipse(cx, yBase, rx, ry);
    // The light's centre is moved up and left of the middle to match the moon.
    FillShape(img, d, Gradient::Radial(Point { cx - rx * 0.4f, yBase - ry * 0.7f }, std::max(rx, ry) * 1.4f, Shade(c, 1.35f), Shade(c, 0.6f)));
    Stripes(img, d, std::max(6.0f, rx / 3), 1.0f, Shade(c, 0.5f).Fade(0.5f), cx);
    Stroke(img, d, 1.3f, kOutline);
    Fill(img, Shape::Circle(cx, yBase - ry, std::max(1.5f, rx * 0.08f)), Hex(0xE2B75A));
}

void Crenels(Image& img, float x0, float x1, float yTop, float h, float tooth, const Color& c, uint32_t seed)
{
    // Fits whole teeth with gaps about as wide, then spreads them evenly. A span of 100 with tooth
    // 8 gives 6 teeth, 16.7 apart, the first 4.3 from x0. tooth must be above zero.
    int n = std::max(1, int((x1 - x0) / (tooth * 2)));
    float step = (x1 - x0) / float(n);
    for (int i = 0; i < n; ++i) {
        float x = x0 + step * float(i) + (step - tooth) / 2;
        // One pixel taller than h, so the teeth overlap a wall that starts at yTop + h.
        Wall(img, Shape::RoundRect(x, yTop, tooth, h + 1, 0.8f), c, seed + uint32_t(i), 0.06f);
    }
}

void Chimney(Image& img, float x, float yBase, float w, float h, const Color& c)
{
    WallRect(img, x, yBase - h, w, h, c, 7);
    Courses(img, Shape::RoundRect(x, yBase - h, w, h, 1), 4, 1, Shade(c, 0.6f).Fade(0.6f), yBase);
    // The cap reaches 1 pixel down over the shaft, closing the joint between them.
    Wall(img, Shape::RoundRect(x - 1.5f, yBase - h - 3, w + 3, 4, 1), Shade(c, 0.8f), 8, 0.02f);
}

void Flag(Image& img, float x, float yFoot, float pole, const Color& c)
{
    Line(img, x, yFoot, x, yFoot - pole, 1.5f, Hex(0x2A2030));
    float top = yFoot - pole;
    // The cloth is sized from the pole: a pole of 20 gives a flag 11 pixels long.
    Shape f = Poly({ x + 0.5f, top + 1, x + pole * 0.55f, top + pole * 0.14f, x + pole * 0.48f, top + pole * 0.22f, x + 0.5f,
        top + pole * 0.3f });
    FillH(img, f, Shade(c, 1.2f), Shade(c, 0.8f));
    Stroke(img, f, 1.0f, kOutline);
}

void Lantern(Image& img, float cx, float cy, float s, const Color& light)
{
    // The glow goes first so the box and its cap stay crisp on top of it.
    GlowSpot(img, cx, cy, s * 5.5f, light.Fade(0.55f));
    Shape box = Shape::RoundRect(cx - s * 0.6f, cy - s * 0.8f, s * 1.2f, s * 1.6f, s * 0.25f);
    Fill(img, box.Grown(1.1f), Hex(0x21182A));
    FillV(img, box, Hex(0xFFF6D0), light);
    Fill(img, Poly({ cx - s * 0.9f, cy - s * 0.8f, cx, cy - s * 1.5f, cx + s * 0.9f, cy - s * 0.8f }), Hex(0x21182A));
}

void GroundShadow(Image& img, float cx, float y, float rx)
{
    // Call this before painting the piece, or it darkens the foot. The height is 7% of rx but at
    // least 2 pixels: an rx of 40 gives 2.8 up and down.
    FillShape(img, Shape::Ellipse(cx, y, rx, std::max(2.0f, rx * 0.07f)),
        Gradient::Radial(Point { cx, y }, rx, Hex(0x05040C, 0.55f), Hex(0x05040C, 0.0f)));
}

} // namespace city
} // namespace bake
