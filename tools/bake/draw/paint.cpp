/*
 * Paints shapes, light effects and noise into an Image by working out, at pixel centres, how far
 * each lies from an outline. Shape::Distance gives that as signed pixels, negative inside, and
 * Shape::Bounds limits the area visited. The painters turn the distance into a coverage or
 * falloff, take a colour from a Gradient or a constant, and pass both to Image::Blend, Image::Add
 * or Tint. Call order is paint order, so Panel, Gem and Tile lay the shadow first, then the body,
 * then the rim. No state survives a call; noise and stars depend on the caller's seed.
 */
#include "tools/bake/draw/paint.h"

#include <algorithm>
#include <cmath>

namespace bake {

namespace {

constexpr float kPi = 3.14159265358979f;

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float Smooth(float t)
{
    t = Clamp01(t);
    return t * t * (3.0f - 2.0f * t);
}

// Anti-aliased coverage of a pixel whose centre lies at distance d.
float Coverage(float d)
{
    // The edge ramp is one pixel wide: d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5 gives 0.
    return Clamp01(0.5f - d);
}

// The pixel range a box covers, clamped to the canvas.
struct PixelSpan {
    // x1 and y1 are exclusive. A box off the canvas gives x1 <= x0 or y1 <= y0, and the loops then
    // run zero times.
    int x0, y0, x1, y1;
};

PixelSpan Span(const Image& img, const Rect& r, float margin)
{
    PixelSpan s;
    s.x0 = std::max(0, int(std::floor(r.x - margin)));
    s.y0 = std::max(0, int(std::floor(r.y - margin)));
    // With r.x = 10, r.w = 5 and margin 1.5, the columns run from floor(8.5) = 8 up to but not
    // including ceil(16.5) + 1 = 18.
    s.x1 = std::min(img.Width(), int(std::ceil(r.x + r.w + margin)) + 1);
    s.y1 = std::min(img.Height(), int(std::ceil(r.y + r.h + margin)) + 1);
    return s;
}

// Outward unit normal of the distance field by central differences.
Point Normal(const Shape& s, float x, float y)
{
    const float e = 0.5f;
    float gx = s.Distance(x + e, y) - s.Distance(x - e, y);
    float gy = s.Distance(x, y + e) - s.Distance(x, y - e);
    float len = std::sqrt(gx * gx + gy * gy);
    // The field has no direction where opposite samples cancel, as at a circle's centre. Returning
    // zero avoids a division by zero, and Bevel then gets facing = 0 and leaves the pixel alone.
    if (len < 1e-6f)
        return Point{0, 0};
    return Point{gx / len, gy / len};
}

// Seeded integer hash to 0..1.
float Hash(int32_t x, int32_t y, uint32_t seed)
{
    // Unsigned arithmetic is needed here, because the products are meant to wrap and signed
    // overflow would be undefined.
    uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Keeps 24 bits, which a float holds exactly, so the result covers 0..1 with both ends
    // possible.
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

// Hashes the four lattice corners round the point and blends them with eased weights. With wrap >
// 0 the lattice repeats every wrap cells in x; y does not repeat.
float ValueNoise(float x, float y, uint32_t seed, int wrap)
{
    int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    float fx = x - float(ix), fy = y - float(iy);
    // The second modulo keeps negative columns in range: with wrap = 8, v = -1 gives -1, then 7.
    // Column 8 maps to 0, which joins the right edge to the left.
    auto W = [wrap](int32_t v) { return wrap > 0 ? ((v % wrap) + wrap) % wrap : v; };
    float a = Hash(W(ix), iy, seed), b = Hash(W(ix + 1), iy, seed);
    float c = Hash(W(ix), iy + 1, seed), d = Hash(W(ix + 1), iy + 1, seed);
    float sx = Smooth(fx), sy = Smooth(fy);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Mixes the pixel's colour towards target by k, keeping its alpha.
void Tint(Image& img, int x, int y, const Color& target, float k)
{
    // Image::At has no bounds check, so x and y must already be inside the canvas; the callers
    // loop over clamped ranges.
    if (k <= 0.0f)
        return;
    Color& c = img.At(x, y);
    float a = c.a;
    c = Mix(c, target, std::min(k, 1.0f));
    // Mix blends alpha too, so the old value is put back. Shading therefore cannot make a
    // transparent pixel visible.
    c.a = a;
}

} // namespace

// --- Shapes ----------------------------------------------------------------

Shape Shape::RoundRect(float x, float y, float w, float h, float radius)
{
    Shape s;
    if (w <= 0 || h <= 0)
        return s;
    s.m_kind = Kind::RoundRect;
    // For boxes and ellipses m_a, m_b is the centre and m_c, m_d are the half extents; m_r is the
    // corner radius.
    s.m_a = x + w / 2;
    s.m_b = y + h / 2;
    s.m_c = w / 2;
    s.m_d = h / 2;
    // A radius beyond half the shorter side would break the distance formula: a 40 by 20 box is
    // limited to 10.
    s.m_r = std::clamp(radius, 0.0f, std::min(w, h) / 2);
    return s;
}

Shape Shape::Circle(float cx, float cy, float r)
{
    // Equal radii select the exact circle formula in Distance, and Scaled keeps them equal.
    return Ellipse(cx, cy, r, r);
}

Shape Shape::Ellipse(float cx, float cy, float rx, float ry)
{
    Shape s;
    if (rx <= 0 || ry <= 0)
        return s;
    s.m_kind = Kind::Ellipse;
    s.m_a = cx;
    s.m_b = cy;
    s.m_c = rx;
    s.m_d = ry;
    return s;
}

Shape Shape::Polygon(std::vector<Point> points)
{
    Shape s;
    // Distance and Bounds read m_points[0] unchecked, so a Polygon must never be built with an
    // empty list. The outline closes itself from the last point to the first.
    if (points.size() < 3)
        return s;
    s.m_kind = Kind::Polygon;
    s.m_points = std::move(points);
    return s;
}

// Rotation is in degrees. The first corner points straight up and the rest follow clockwise, since
// y grows downwards: n = 4 gives top, right, bottom, left. With n below 3, Polygon refuses the
// list.
Shape Shape::RegularPolygon(float cx, float cy, float r, int n, float rotation)
{
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
        float a = (rotation + 360.0f * float(i) / float(n)) * kPi / 180.0f;
        pts.push_back(Point{cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return Polygon(std::move(pts));
}

Shape Shape::Star(float cx, float cy, float r1, float r2, int n, float rotation)
{
    std::vector<Point> pts;
    for (int i = 0; i < n * 2; ++i) {
        // Points alternate between r1 and r2 in half steps, so n = 5 places ten points 36 degrees
        // apart, starting with r1 at the top.
        float a = (rotation + 180.0f * float(i) / float(n)) * kPi / 180.0f;
        float r = (i % 2) ? r2 : r1;
        pts.push_back(Point{cx + r * std::sin(a), cy - r * std::cos(a)});
    }
    return Polygon(std::move(pts));
}

Shape Shape::Drop(float cx, float cy, float size)
{
    // A circle in the lower part joined by its tangents to a point at the top.
    float r = size * 0.34f;
    // Puts the circle's lowest point at cy + size / 2, so the drop is exactly size high. For size
    // = 100 and cy = 0, r = 34, ccy = 16 and the tip is at -50, giving phi = acos(34 / 66), about
    // 59 degrees.
    float ccy = cy + size * 0.5f - r;
    float tipY = cy - size * 0.5f;
    float phi = std::acos(std::min(r / (ccy - tipY), 1.0f)); // from straight up to a tangent point
    std::vector<Point> pts;
    pts.push_back(Point{cx, tipY});
    const int steps = 40;
    for (int i = 0; i <= steps; ++i) {
        // Angles from straight up, clockwise, round the side away from the tip.
        float a = phi + (2 * kPi - 2 * phi) * float(i) / float(steps);
        // The arc's two end points are the tangent points, so the edges to and from the tip meet
        // the circle without a kink.
        pts.push_back(Point{cx + r * std::sin(a), ccy - r * std::cos(a)});
    }
    return Polygon(std::move(pts));
}

Shape Shape::Heart(float cx, float cy, float size)
{
    std::vector<Point> pts;
    const int steps = 72;
    // Stops before a full turn, which would repeat the first point.
    for (int i = 0; i < steps; ++i) {
        float t = 2 * kPi * float(i) / float(steps);
        float x = 16 * std::pow(std::sin(t), 3.0f);
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        // The curve spans about 32 by 29 units with its middle 2.5 units up.
        pts.push_back(Point{cx + x * size / 34.0f, cy - (y + 2.5f) * size / 34.0f});
    }
    return Polygon(std::move(pts));
}

// Records an offset that Distance subtracts, leaving the geometry as it was. Positive d grows
// outwards, negative shrinks, and repeated calls add up. Growing a polygon rounds its corners.
Shape Shape::Grown(float d) const
{
    Shape s = *this;
    s.m_grow += d;
    return s;
}

Shape Shape::Moved(float dx, float dy) const
{
    Shape s = *this;
    s.m_a += dx;
    s.m_b += dy;
    for (Point& p : s.m_points) {
        p.x += dx;
        p.y += dy;
    }
    return s;
}

// Scales about (cx, cy). The corner radius and the grow offset are lengths too, so they must
// shrink or grow with the rest to keep the outline's proportions.
Shape Shape::Scaled(float f, float cx, float cy) const
{
    Shape s = *this;
    s.m_a = cx + (m_a - cx) * f;
    s.m_b = cy + (m_b - cy) * f;
    s.m_c *= f;
    s.m_d *= f;
    s.m_r *= f;
    s.m_grow *= f;
    for (Point& p : s.m_points) {
        p.x = cx + (p.x - cx) * f;
        p.y = cy + (p.y - cy) * f;
    }
    return s;
}

float Shape::Distance(float x, float y) const
{
    float d = 1e9f;
    switch (m_kind) {
    case Kind::Empty:
        return 1e9f;
    case Kind::RoundRect: {
        // Measures from the inner box left after taking off the radius. For a 40 by 20 box with
        // radius 4, a point 25 right of centre has qx = 9 and qy = -6, so d = 9 + 0 - 4 = 5.
        float qx = std::fabs(x - m_a) - m_c + m_r;
        float qy = std::fabs(y - m_b) - m_d + m_r;
        float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
        d = std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - m_r;
        break;
    }
    case Kind::Ellipse: {
        float px = (x - m_a), py = (y - m_b);
        if (m_c == m_d) {
            d = std::sqrt(px * px + py * py) - m_c;
            break;
        }
        // A first-order estimate, not an exact distance: k0 is 1 on the outline and dividing by
        // the gradient term k1 converts it to pixels. For radii 10 and 5 at px = 12, py = 0, 1.2 *
        // 0.2 / 0.12 = 2. At the centre k1 vanishes, hence the fallback to the smaller radius.
        float k0 = std::sqrt((px / m_c) * (px / m_c) + (py / m_d) * (py / m_d));
        float k1 = std::sqrt((px / (m_c * m_c)) * (px / (m_c * m_c)) + (py / (m_d * m_d)) * (py / (m_d * m_d)));
        d = k1 > 1e-9f ? k0 * (k0 - 1.0f) / k1 : -std::min(m_c, m_d);
        break;
    }
    case Kind::Polygon: {
        const std::vector<Point>& v = m_points;
        size_t n = v.size();
        float best = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
        bool inside = false;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
            float wx = x - v[i].x, wy = y - v[i].y;
            float len = ex * ex + ey * ey;
            // Clamping keeps the nearest point on the edge itself, not on its endless line.
            // Repeated points make an edge of length zero, which is treated as a point.
            float t = len > 0 ? std::clamp((wx * ex + wy * ey) / len, 0.0f, 1.0f) : 0.0f;
            float bx = wx - ex * t, by = wy - ey * t;
            best = std::min(best, bx * bx + by * by);
            // Even-odd test: a crossing flips inside. One end of the edge is inclusive and the
            // other exclusive, so a corner shared by two edges is not counted twice. Point order
            // may run either way, and concave outlines such as Star work.
            bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3))
                inside = !inside;
        }
        d = (inside ? -1.0f : 1.0f) * std::sqrt(best);
        break;
    }
    }
    // Moves the zero line outwards by m_grow, so every painter sees the grown outline.
    return d - m_grow;
}

Rect Shape::Bounds() const
{
    Rect r;
    switch (m_kind) {
    case Kind::Empty:
        return r;
    case Kind::RoundRect:
    case Kind::Ellipse:
        r = Rect{m_a - m_c, m_b - m_d, m_c * 2, m_d * 2};
        break;
    case Kind::Polygon: {
        float x0 = m_points[0].x, x1 = x0, y0 = m_points[0].y, y1 = y0;
        for (const Point& p : m_points) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
        r = Rect{x0, y0, x1 - x0, y1 - y0};
        break;
    }
    }
    // A negative grow is ignored, so a shrunk shape reports its original box. That is larger than
    // needed but still encloses it.
    float g = std::max(m_grow, 0.0f);
    return Rect{r.x - g, r.y - g, r.w + 2 * g, r.h + 2 * g};
}

// --- Gradients -------------------------------------------------------------

Gradient Gradient::Solid(const Color& c)
{
    Gradient g;
    // One stop is enough for a flat colour: At returns it whatever the position.
    g.stops.push_back({0.0f, c});
    return g;
}

Gradient Gradient::Linear(Point from, Point to, const Color& c0, const Color& c1)
{
    Gradient g;
    g.kind = Kind::Linear;
    g.from = from;
    g.to = to;
    g.stops = {{0.0f, c0}, {1.0f, c1}};
    return g;
}

Gradient Gradient::Vertical(const Rect& r, const Color& top, const Color& bottom)
{
    return Linear(Point{r.x, r.y}, Point{r.x, r.y + r.h}, top, bottom);
}

Gradient Gradient::Radial(Point centre, float radius, const Color& inner, const Color& outer)
{
    Gradient g;
    g.kind = Kind::Radial;
    g.centre = centre;
    // At divides by the radius, so zero or less becomes 1.
    g.radius = radius > 0 ? radius : 1;
    g.stops = {{0.0f, inner}, {1.0f, outer}};
    return g;
}

Gradient& Gradient::Stop(float t, const Color& c)
{
    // Keeps stops sorted, which At relies on, and puts equal positions after existing ones. Two
    // stops at 0.5 therefore make a hard step: the first colour up to 0.5, the second just beyond.
    auto it = std::upper_bound(stops.begin(), stops.end(), t,
        [](float v, const std::pair<float, Color>& s) { return v < s.first; });
    stops.insert(it, {t, c});
    return *this;
}

Color Gradient::At(float x, float y) const
{
    if (stops.empty())
        return Color();
    float t = 0;
    if (kind == Kind::Linear) {
        float dx = to.x - from.x, dy = to.y - from.y;
        float len = dx * dx + dy * dy;
        // Projects the point onto the line: from (0, 0) to (0, 10), y = 2.5 gives 25 / 100 = 0.25.
        // Coinciding ends would divide by zero, so they yield the first colour.
        t = len > 0 ? ((x - from.x) * dx + (y - from.y) * dy) / len : 0;
    } else if (kind == Kind::Radial) {
        t = std::sqrt((x - centre.x) * (x - centre.x) + (y - centre.y) * (y - centre.y)) / radius;
    } else {
        return stops.front().second;
    }
    if (t <= stops.front().first)
        return stops.front().second;
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].first) {
            float span = stops[i].first - stops[i - 1].first;
            float f = span > 0 ? (t - stops[i - 1].first) / span : 1;
            return Mix(stops[i - 1].second, stops[i].second, f);
        }
    // Positions past the last stop hold its colour, as those before the first do above.
    return stops.back().second;
}

// --- Painting --------------------------------------------------------------

void FillShape(Image& img, const Shape& shape, const Gradient& paint, BlendMode mode)
{
    if (shape.IsEmpty())
        return;
    // The margin takes in the soft edge, which reaches half a pixel outside the outline.
    PixelSpan s = Span(img, shape.Bounds(), 1.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float cov = Coverage(shape.Distance(px, py));
            if (cov <= 0)
                continue;
            if (mode == BlendMode::Add)
                img.Add(x, y, paint.At(px, py), cov);
            else
                img.Blend(x, y, paint.At(px, py), cov);
        }
}

void StrokeShape(Image& img, const Shape& shape, float width, const Gradient& paint)
{
    if (shape.IsEmpty() || width <= 0)
        return;
    PixelSpan s = Span(img, shape.Bounds(), 1.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = shape.Distance(px, py);
            // The line lies wholly inside the outline, from d = -width to 0. The first factor
            // fades its outer edge, the second its inner one: with width = 4, d = -2 gives 1 and d
            // = -4 gives 0.5.
            float cov = Coverage(d) * Clamp01(0.5f + d + width);
            if (cov > 0)
                img.Blend(x, y, paint.At(px, py), cov);
        }
}

// Approximates a Gaussian blur from the distance alone, with no blur pass. The shadow also covers
// the area beneath the shape, so it must be drawn before the shape.
void DropShadow(Image& img, const Shape& shape, float dx, float dy, float blur, const Color& c)
{
    if (shape.IsEmpty())
        return;
    Shape moved = shape.Moved(dx, dy);
    float sigma = std::max(blur * 0.5f, 0.5f);
    PixelSpan s = Span(img, moved.Bounds(), blur * 1.5f + 2);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float d = moved.Distance(float(x) + 0.5f, float(y) + 0.5f);
            // Half strength at the outline and about 0.16 one sigma outside. The tail drops under
            // the 0.002 cut-off near 2.9 sigma, within the margin used for the span.
            float cov = 0.5f * std::erfc(d / (sigma * 1.41421356f));
            if (cov > 0.002f)
                img.Blend(x, y, c, cov);
        }
}

void OuterGlow(Image& img, const Shape& shape, float radius, const Color& c)
{
    if (shape.IsEmpty() || radius <= 0)
        return;
    PixelSpan s = Span(img, shape.Bounds(), radius + 2);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float d = shape.Distance(float(x) + 0.5f, float(y) + 0.5f);
            // Full strength inside, then a squared fall to zero at radius, so halfway out a
            // quarter remains. The body is lit as well, unless it is painted over later.
            float t = d <= 0 ? 1.0f : std::max(0.0f, 1.0f - d / radius);
            float cov = t * t;
            if (cov > 0.002f)
                img.Add(x, y, c, cov);
        }
}

void Bevel(Image& img, const Shape& shape, float depth, float strength)
{
    if (shape.IsEmpty() || depth <= 0)
        return;
    const float lx = -0.7071f, ly = -0.7071f; // towards the light, top-left
    PixelSpan s = Span(img, shape.Bounds(), 1.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = shape.Distance(px, py);
            // Limits the work to a band depth pixels wide inside the outline, which also skips the
            // costly Normal samples elsewhere.
            if (d >= 0.5f || d <= -depth)
                continue;
            float edge = 1.0f - Clamp01(-d / depth); // 1 at the outline
            Point n = Normal(shape, px, py);
            float facing = n.x * lx + n.y * ly;
            float k = strength * Smooth(edge) * std::fabs(facing) * Coverage(d);
            // Edges turned to the light go white, those turned away go black, and the effect fades
            // to nothing where an edge runs along the light.
            Tint(img, x, y, facing > 0 ? Color(1, 1, 1) : Color(0, 0, 0), k);
        }
}

void Gloss(Image& img, const Shape& shape, float strength)
{
    if (shape.IsEmpty() || strength <= 0)
        return;
    Rect b = shape.Bounds();
    Shape sheen = Shape::Ellipse(b.x + b.w * 0.5f, b.y + b.h * 0.22f, b.w * 0.40f, b.h * 0.24f);
    PixelSpan s = Span(img, b, 1.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            // Shifting the distance by 1.5 keeps the sheen off the rim: it is absent down to one
            // pixel inside and full from two.
            float inside = Coverage(shape.Distance(px, py) + 1.5f);
            float e = sheen.Distance(px, py);
            // Softens the sheen's edge over 12% of the height, while fall fades it to nothing at
            // mid-height.
            float soft = Clamp01(-e / (b.h * 0.12f) + 0.5f);
            float fall = 1.0f - Clamp01((py - b.y) / (b.h * 0.5f));
            float k = strength * inside * soft * fall;
            if (k > 0)
                img.Blend(x, y, Color(1, 1, 1, 1), k);
        }
}

void GlowSpot(Image& img, float cx, float cy, float radius, const Color& c)
{
    if (radius <= 0)
        return;
    PixelSpan s = Span(img, Rect{cx - radius, cy - radius, radius * 2, radius * 2}, 1);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            float t = 1.0f - std::sqrt(dx * dx + dy * dy) / radius;
            if (t > 0)
                img.Add(x, y, c, t * t);
        }
}

void Starfield(Image& img, const Rect& r, int count, float size, const Color& c, uint32_t seed)
{
    for (int i = 0; i < count; ++i) {
        // The second argument picks a separate random value per star for x, y and brightness.
        // Raising count adds stars without moving the earlier ones.
        float x = r.x + Hash(i, 1, seed) * r.w;
        float y = r.y + Hash(i, 2, seed) * r.h;
        float k = Hash(i, 3, seed);
        // Squaring k favours small stars: size = 4 and k = 0.5 give 4 * 0.5125 = 2.05. Only
        // centres are confined to r, so glows may spill past its edges.
        float radius = std::max(1.0f, size * (0.35f + 0.65f * k * k));
        GlowSpot(img, x, y, radius, c.Fade(0.35f + 0.65f * k));
        if (k > 0.85f)
            GlowSpot(img, x, y, radius * 3.0f, c.Fade(0.15f));
    }
}

float FractalNoise(float x, float y, float scale, int octaves, uint32_t seed, float periodX)
{
    float sum = 0, amp = 0.5f, norm = 0;
    float f = scale > 0 ? 1.0f / scale : 1.0f;
    for (int o = 0; o < std::max(octaves, 1); ++o) {
        // Lattice cells per period, doubling with frequency: periodX = 256 and scale = 32 give 8,
        // 16, 32. The join is seamless when periodX is a whole multiple of scale; otherwise the
        // rounding leaves a mismatch.
        int wrap = periodX > 0 ? std::max(1, int(std::lround(periodX * f))) : 0;
        sum += amp * ValueNoise(x * f, y * f, seed + uint32_t(o) * 101u, wrap);
        norm += amp;
        amp *= 0.5f;
        f *= 2.0f;
    }
    // Dividing by the summed weights, 0.875 for three octaves, brings the result back to 0..1.
    return sum / norm;
}

void NoiseFill(Image& img, const Rect& r, const Color& c0, const Color& c1, float scale, int octaves, uint32_t seed,
    float periodX)
{
    PixelSpan s = Span(img, r, 0);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            // Tests the pixel centre, so the rectangle has hard edges and no partial coverage.
            if (float(x) + 0.5f < r.x || float(x) + 0.5f > r.x + r.w || float(y) + 0.5f < r.y || float(y) + 0.5f > r.y + r.h)
                continue;
            // x counts from the rectangle's left edge, so a period starts there; y stays in canvas
            // coordinates.
            float n = FractalNoise(float(x) - r.x, float(y), scale, octaves, seed, periodX);
            // Stretches the contrast, as summed noise gathers round the middle: values below about
            // 0.14 become pure c0 and above 0.86 pure c1.
            img.Blend(x, y, Mix(c0, c1, Smooth(n * 1.4f - 0.2f)));
        }
}

void Grain(Image& img, float amount, float scale, uint32_t seed)
{
    if (amount <= 0)
        return;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            // Recentres the noise to -1..1, so the sign picks lighter or darker and amount is the
            // strongest mix.
            float n = FractalNoise(float(x), float(y), scale, 3, seed) * 2.0f - 1.0f;
            Tint(img, x, y, n > 0 ? Color(1, 1, 1) : Color(0, 0, 0), std::fabs(n) * amount);
        }
}

void Vignette(Image& img, float strength)
{
    float cx = img.Width() * 0.5f, cy = img.Height() * 0.5f;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            float dx = (float(x) + 0.5f - cx) / cx, dy = (float(y) + 0.5f - cy) / cy;
            // Reaches 1 in the corners and 0.5 at the middle of a side, where Smooth makes the
            // darkening half of strength.
            float r2 = (dx * dx + dy * dy) * 0.5f;
            Tint(img, x, y, Color(0, 0, 0), strength * Smooth(r2));
        }
}

// --- Kit -------------------------------------------------------------------

void Panel(Image& img, const Rect& r, const PanelStyle& st)
{
    Shape body = Shape::RoundRect(r.x, r.y, r.w, r.h, st.radius);
    if (st.shadow > 0)
        DropShadow(img, body, st.shadowOffset.x, st.shadowOffset.y, st.shadow, st.shadowColor);
    FillShape(img, body, Gradient::Vertical(r, st.top, st.bottom));
    // The bevel starts at the border's inner edge, so the stroke drawn next does not hide it.
    if (st.bevel > 0)
        Bevel(img, body.Grown(-st.border), st.bevel, st.bevelStrength);
    if (st.border > 0) {
        StrokeShape(img, body, st.border,
            Gradient::Vertical(r, Shade(st.borderColor, 1.35f), Shade(st.borderColor, 0.75f)));
    }
}

void Gem(Image& img, GemCut cut, float cx, float cy, float size, const Color& base)
{
    float r = size * 0.5f;
    Shape outline;
    bool faceted = true;
    switch (cut) {
    case GemCut::Round:
        outline = Shape::Circle(cx, cy, r * 0.92f);
        faceted = false;
        break;
    case GemCut::Square:
        outline = Shape::RoundRect(cx - r * 0.82f, cy - r * 0.82f, r * 1.64f, r * 1.64f, r * 0.18f);
        break;
    case GemCut::Diamond:
        outline = Shape::RegularPolygon(cx, cy, r * 0.98f, 4, 0).Grown(-r * 0.04f);
        break;
    case GemCut::Hexagon:
        outline = Shape::RegularPolygon(cx, cy, r * 0.94f, 6, 0).Grown(-r * 0.03f);
        break;
    case GemCut::Triangle:
        // The triangle's tip lies 1.02 r above its centre but its base only 0.51 r below, so it is
        // moved down to look centred.
        outline = Shape::RegularPolygon(cx, cy + r * 0.14f, r * 1.02f, 3, 0).Grown(-r * 0.06f);
        break;
    case GemCut::Star:
        outline = Shape::Star(cx, cy + r * 0.04f, r * 0.98f, r * 0.48f, 5, 0).Grown(-r * 0.03f);
        break;
    case GemCut::Drop:
        outline = Shape::Drop(cx, cy, size * 0.94f);
        faceted = false;
        break;
    case GemCut::Heart:
        outline = Shape::Heart(cx, cy, size * 0.92f);
        faceted = false;
        break;
    case GemCut::Octagon:
        // Turning by half a step gives the octagon a flat top instead of a point.
        outline = Shape::RegularPolygon(cx, cy, r * 0.95f, 8, 22.5f).Grown(-r * 0.03f);
        break;
    }

    DropShadow(img, outline, r * 0.05f, r * 0.10f, r * 0.16f, Color(0, 0, 0, 0.45f));

    // Light from the upper left, a little in front of the picture.
    const float lx = -0.45f, ly = -0.65f, lz = 0.61f;
    // Left at its natural length; the highlight below divides by hl instead.
    const float hx = lx, hy = ly, hz = lz + 1.0f; // half vector towards the viewer
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    const float depth = r * (faceted ? 0.45f : 0.75f);
    // The flat top facet is a 52% copy of the outline about the gem's centre.
    Shape table = outline.Scaled(0.52f, cx, cy);
    Rect b = outline.Bounds();
    PixelSpan s = Span(img, b, 1.5f);
    for (int y = s.y0; y < s.y1; ++y)
        for (int x = s.x0; x < s.x1; ++x) {
            float px = float(x) + 0.5f, py = float(y) + 0.5f;
            float d = outline.Distance(px, py);
            float cov = Coverage(d);
            if (cov <= 0)
                continue;
            float nx, ny, nz;
            if (faceted && table.Distance(px, py) < 0) {
                nx = 0.0f;
                ny = 0.0f;
                nz = 1.0f;
            } else if (faceted) {
                // Each crown facet leans outwards along the edge it touches.
                Point n = Normal(outline, px, py);
                nx = n.x * 0.62f;
                ny = n.y * 0.62f;
                nz = 0.78f;
            } else {
                // Models a dome: at the outline the surface faces sideways, and from depth pixels
                // inwards it faces the viewer.
                float t = Clamp01(-d / depth);
                Point n = Normal(outline, px, py);
                float lean = 1.0f - t;
                nz = std::sqrt(std::max(0.0f, 1.0f - lean * lean));
                nx = n.x * lean;
                ny = n.y * lean;
            }
            float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= nl;
            ny /= nl;
            nz /= nl;
            float lambert = std::max(0.0f, nx * lx + ny * ly + nz * lz);
            // A higher exponent gives a smaller, sharper highlight, used here for cut stones.
            float spec = std::pow(std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl), faceted ? 60.0f : 40.0f);
            // Light passing through the stone brightens the side away from the light.
            float glowThrough = Clamp01((py - cy) / r * 0.6f + (px - cx) / r * 0.3f) * 0.25f;
            // On the flat top lambert is 0.61, so the factor is about 0.96 before the inner glow,
            // close to the plain base colour.
            Color c = Shade(base, 0.38f + 0.95f * lambert + glowThrough);
            c = Mix(c, Color(1, 1, 1), Clamp01(spec * 0.9f));
            // The stone is opaque whatever base's alpha, leaving cov alone to soften the edge.
            c.a = 1.0f;
            img.Blend(x, y, c, cov);
        }
    // Drawn after the body to cover its outer pixels, and at least one pixel wide so small gems
    // keep a rim.
    StrokeShape(img, outline, std::max(1.0f, r * 0.05f), Gradient::Solid(Shade(base, 0.45f).Fade(0.9f)));
    // A sparkle on the lit shoulder.
    float sx = cx - r * 0.32f, sy = cy - r * 0.36f;
    GlowSpot(img, sx, sy, r * 0.32f, Color(1, 1, 1, 0.45f));
    FillShape(img, Shape::Ellipse(sx, sy, r * 0.09f, r * 0.06f), Gradient::Solid(Color(1, 1, 1, 0.8f)));
}

void Tile(Image& img, const Rect& r, const Color& base, float radius)
{
    Shape body = Shape::RoundRect(r.x, r.y, r.w, r.h, radius);
    DropShadow(img, body, 0, r.h * 0.04f, r.h * 0.06f, Color(0, 0, 0, 0.35f));
    FillShape(img, body, Gradient::Vertical(r, Shade(base, 1.18f), Shade(base, 0.78f)));
    // Sizes follow the tile, with a minimum in pixels so that small tiles still show the effect.
    Bevel(img, body, std::max(2.0f, r.w * 0.12f), 0.5f);
    StrokeShape(img, body, std::max(1.0f, r.w * 0.025f), Gradient::Solid(Shade(base, 0.5f)));
    // Shrinking keeps the gloss inside the rim, but Bounds ignores it, so the sheen is still
    // placed from the full tile box.
    Gloss(img, body.Grown(-r.w * 0.08f), 0.18f);
}

} // namespace bake
