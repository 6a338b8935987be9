/*
 * Turns shapes given in a 0..100 unit box into canvas pixels and paints them, and offers helpers
 * that work on finished pictures. The shape builders scale positions through P and lengths through
 * L, so callers stay in units while the returned shapes are already in pixels. The drawing methods
 * take such pixel shapes and paint straight onto the canvas the pen refers to, so the order of
 * calls decides what covers what. The free functions hold no state and weight colours by alpha
 * wherever they blend pixels, so that clear pixels don't stain the result.
 */
#include "tools/bake/hog/pen.h"

#include <algorithm>
#include <cmath>

namespace bake::hog {

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace

Shape Pen::Poly(std::initializer_list<Point> units) const
{
    return Poly(std::vector<Point>(units));
}

Shape Pen::Poly(const std::vector<Point>& units) const
{
    std::vector<Point> pts;
    pts.reserve(units.size());
    for (const Point& u : units)
        pts.push_back(P(u.x, u.y));
    return Shape::Polygon(pts);
}

Shape Pen::Circle(float cx, float cy, float r) const
{
    Point c = P(cx, cy);
    return Shape::Circle(c.x, c.y, L(r));
}

Shape Pen::Ellipse(float cx, float cy, float rx, float ry) const
{
    Point c = P(cx, cy);
    return Shape::Ellipse(c.x, c.y, L(rx), L(ry));
}

Shape Pen::Box(float x, float y, float w, float h, float r) const
{
    Point c = P(x, y);
    return Shape::RoundRect(c.x, c.y, L(w), L(h), L(r));
}

// The core polygon is only 0.3 of the width thick, and growing it by 0.35 restores the full width
// with round ends. With width 10 the core reaches 1.5 either side of the segment and growth adds
// 3.5, giving 5. The ends therefore pass both endpoints by 3.5 units.
Shape Pen::Bar(float x0, float y0, float x1, float y1, float width) const
{
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::sqrt(dx * dx + dy * dy);
    // Coinciding endpoints give no direction to divide by, so the band shrinks to a dot of the
    // same width.
    if (len <= 0)
        return Circle(x0, y0, width / 2);
    // A thinner band grown back to the width rounds its ends.
    float g = width * 0.35f;
    float nx = -dy / len * (width / 2 - g), ny = dx / len * (width / 2 - g);
    Shape core = Poly({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}});
    return core.Grown(L(g));
}

Shape Pen::Arc(float cx, float cy, float r, float width, float a0, float a1) const
{
    std::vector<Point> pts;
    // About one step per 6 degrees, but at least 8, keeps short arcs smooth. A half circle gets 30
    // steps, hence 31 points on each edge.
    int steps = std::max(8, int(std::fabs(a1 - a0) / 6));
    float ro = r + width / 2, ri = r - width / 2;
    for (int i = 0; i <= steps; ++i) {
        float a = (a0 + (a1 - a0) * float(i) / float(steps)) * kPi / 180;
        pts.push_back({cx + ro * std::cos(a), cy + ro * std::sin(a)});
    }
    // The inner edge runs backwards so that the outline closes without crossing itself. The points
    // stay in units here, because Poly does the scaling.
    for (int i = steps; i >= 0; --i) {
        float a = (a0 + (a1 - a0) * float(i) / float(steps)) * kPi / 180;
        pts.push_back({cx + ri * std::cos(a), cy + ri * std::sin(a)});
    }
    return Poly(pts);
}

Shape Pen::StarShape(float cx, float cy, float r1, float r2, int n, float rotation) const
{
    Point c = P(cx, cy);
    return Shape::Star(c.x, c.y, L(r1), L(r2), n, rotation);
}

Gradient Pen::Vertical(const Shape& s, const Color& top, const Color& bottom) const
{
    Rect b = s.Bounds();
    return Gradient::Vertical(b, top, bottom);
}

void Pen::Part(const Shape& s, const Color& top, const Color& bottom)
{
    // The floor keeps the outline visible on small drawings: at size 40 the default 2.4 units
    // would be 0.96 pixels, so 1.2 is used.
    float w = std::max(1.2f, L(m_inkW));
    // The grown ink silhouette goes down first, and the fill then covers all but its rim. A
    // translucent fill lets this ink show through.
    FillShape(m_img, s.Grown(w), Gradient::Solid(m_ink));
    FillShape(m_img, s, Vertical(s, top, bottom));
}

void Pen::Flat(const Shape& s, const Color& c)
{
    FillShape(m_img, s, Gradient::Solid(c));
}

void Pen::Flat(const Shape& s, const Color& top, const Color& bottom)
{
    FillShape(m_img, s, Vertical(s, top, bottom));
}

void Pen::Ring(float cx, float cy, float r, float width, const Color& c)
{
    Point p = P(cx, cy);
    float w = std::max(1.2f, L(m_inkW));
    Shape outer = Shape::Circle(p.x, p.y, L(r + width / 2));
    // The ink stroke starts from a contour w further out and is 2 * w wider than the colour stroke
    // that follows it.
    StrokeShape(m_img, outer.Grown(w), L(width) + 2 * w, Gradient::Solid(m_ink));
    StrokeShape(m_img, outer, L(width), Vertical(outer, Shade(c, 1.2f), Shade(c, 0.8f)));
}

void Pen::Line(float x0, float y0, float x1, float y1, float width, const Color& c)
{
    FillShape(m_img, Bar(x0, y0, x1, y1, width), Gradient::Solid(c));
}

void Pen::Shine(float cx, float cy, float rx, float ry, float strength)
{
    Point c = P(cx, cy);
    Shape s = Shape::Ellipse(c.x, c.y, L(rx), L(ry));
    Rect b = s.Bounds();
    // The gradient's radius follows the longer side, so a narrow spot fades out fully only along
    // its length; its long edges are cut off by the ellipse while still partly white.
    Gradient g = Gradient::Radial(c, std::max(b.w, b.h) * 0.5f, Color(1, 1, 1, strength), Color(1, 1, 1, 0));
    FillShape(m_img, s, g);
}

// ---------------------------------------------------------------------------

Image Rotated(const Image& src, float degrees)
{
    float a = degrees * kPi / 180;
    float c = std::cos(a), s = std::sin(a);
    float w = float(src.Width()), h = float(src.Height());
    // The turned rectangle's extent plus a margin of 2 pixels. A 100 by 50 picture turned by 30
    // degrees spans 111.6 by 93.3, giving a canvas of 114 by 96.
    int nw = int(std::ceil(std::fabs(w * c) + std::fabs(h * s))) + 2;
    int nh = int(std::ceil(std::fabs(w * s) + std::fabs(h * c))) + 2;
    Image out(nw, nh);
    float scx = w / 2, scy = h / 2, dcx = float(nw) / 2, dcy = float(nh) / 2;
    auto texel = [&](int x, int y, float* pr, float* pg, float* pb, float* pa) {
        if (x < 0 || y < 0 || x >= src.Width() || y >= src.Height()) {
            *pr = *pg = *pb = *pa = 0;
            return;
        }
        // Colours are multiplied by alpha before mixing; otherwise the hidden colour of clear
        // neighbours would fringe the edges.
        const Color& t = src.At(x, y);
        *pr = t.r * t.a;
        *pg = t.g * t.a;
        *pb = t.b * t.a;
        *pa = t.a;
    };
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            float dx = float(x) + 0.5f - dcx, dy = float(y) + 0.5f - dcy;
            // The inverse turn finds the source point.
            float sx = c * dx + s * dy + scx - 0.5f;
            float sy = -s * dx + c * dy + scy - 0.5f;
            // floor rather than a plain cast, which would round -0.3 up to 0 and break the weights
            // along the left and top borders.
            int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
            float fx = sx - float(x0), fy = sy - float(y0);
            float acc[4] = {0, 0, 0, 0};
            const int ox[4] = {0, 1, 0, 1}, oy[4] = {0, 0, 1, 1};
            const float wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            for (int k = 0; k < 4; ++k) {
                float r, g, b, al;
                texel(x0 + ox[k], y0 + oy[k], &r, &g, &b, &al);
                acc[0] += r * wt[k];
                acc[1] += g * wt[k];
                acc[2] += b * wt[k];
                acc[3] += al * wt[k];
            }
            // Dividing by the mixed alpha undoes the multiplication in texel. Nearly clear pixels
            // are skipped, since the division would blow up there.
            if (acc[3] > 0.0005f)
                out.At(x, y) = Color(acc[0] / acc[3], acc[1] / acc[3], acc[2] / acc[3], Clamp01(acc[3]));
        }
    return out;
}

PixelBox OpaqueBox(const Image& img, float threshold)
{
    int x0 = img.Width(), y0 = img.Height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.At(x, y).a > threshold) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    PixelBox b;
    // x1 stays at -1 only if no pixel passed the threshold, and the default box with w = 0 reports
    // that.
    if (x1 < 0)
        return b;
    b.x = x0;
    b.y = y0;
    // Both ends are inclusive: columns 3 to 7 make a width of 5.
    b.w = x1 - x0 + 1;
    b.h = y1 - y0 + 1;
    return b;
}

Image Crop(const Image& img, int x, int y, int w, int h)
{
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < img.Width() && sy < img.Height())
                out.At(i, j) = img.At(sx, sy);
        }
    return out;
}

void Tint(Image& img, const Color& c, float amount)
{
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            Color& p = img.At(x, y);
            // Moves a fixed share of the way to the target: 0.2 towards 1.0 with amount 0.25
            // becomes 0.4.
            p.r += (c.r - p.r) * amount;
            p.g += (c.g - p.g) * amount;
            p.b += (c.b - p.b) * amount;
        }
}

Color Average(const Image& img, int x, int y, int w, int h)
{
    double r = 0, g = 0, b = 0, a = 0;
    for (int j = std::max(0, y); j < std::min(img.Height(), y + h); ++j)
        for (int i = std::max(0, x); i < std::min(img.Width(), x + w); ++i) {
            const Color& p = img.At(i, j);
            r += p.r * p.a;
            g += p.g * p.a;
            b += p.b * p.a;
            a += p.a;
        }
    // A box that is empty, outside the picture or wholly clear has no weight to divide by, so mid
    // grey stands in.
    if (a <= 0)
        return Color(0.5f, 0.5f, 0.5f, 1);
    return Color(float(r / a), float(g / a), float(b / a), 1);
}

} // namespace bake::hog
