#ifndef TOOLS_BAKE_DRAW_PAINT_H
#define TOOLS_BAKE_DRAW_PAINT_H
/*
 * The drawing kit of the content baker.
 *
 * Shapes are signed distance fields (pixels, negative inside), so every edge
 * is anti-aliased the same way and borders, shadows, glows and bevels all
 * follow from one distance. Coordinates are pixels with (0, 0) at the
 * top-left corner of the canvas; a pixel's centre is at (x + 0.5, y + 0.5).
 *
 * Everything here is deterministic: noise comes from a seeded hash, never
 * from a clock.
 */
#include <cstdint>
#include <vector>

#include "tools/bake/draw/image.h"

namespace bake {

struct Point {
    float x = 0, y = 0;
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A closed outline with its signed distance.
class Shape {
public:
    static Shape RoundRect(float x, float y, float w, float h, float radius);
    static Shape Circle(float cx, float cy, float r);
    static Shape Ellipse(float cx, float cy, float rx, float ry);
    // points in order (either winding); fewer than three make an empty shape.
    static Shape Polygon(std::vector<Point> points);
    // n corners on a circle of radius r, the first at angle rotation
    // (degrees, 0 pointing up, clockwise).
    static Shape RegularPolygon(float cx, float cy, float r, int n, float rotation);
    // n outer points at radius r1 with inner corners at r2.
    static Shape Star(float cx, float cy, float r1, float r2, int n, float rotation);
    // A drop (round below, pointed above) and a heart filling a box of
    // size by size about (cx, cy).
    static Shape Drop(float cx, float cy, float size);
    static Shape Heart(float cx, float cy, float size);

    // The same outline grown by d pixels (shrunk for d < 0); corners round off.
    Shape Grown(float d) const;
    // The outline moved by (dx, dy).
    Shape Moved(float dx, float dy) const;
    // The outline scaled by f about (cx, cy).
    Shape Scaled(float f, float cx, float cy) const;

    // Signed distance of the point in pixels.
    float Distance(float x, float y) const;
    // A box that holds the whole outline.
    Rect Bounds() const;
    bool IsEmpty() const { return m_kind == Kind::Empty; }

private:
    enum class Kind { Empty, RoundRect, Ellipse, Polygon };
    Kind m_kind = Kind::Empty;
    float m_a = 0, m_b = 0, m_c = 0, m_d = 0, m_r = 0; // RoundRect: centre, half size, radius; Ellipse: centre, radii
    float m_grow = 0;
    std::vector<Point> m_points;
};

// Colour stops along 0..1.
struct Gradient {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    std::vector<std::pair<float, Color>> stops; // sorted by position
    Point from, to;  // Linear: 0 at from, 1 at to
    Point centre;    // Radial: 0 at centre, 1 at radius
    float radius = 1;

    static Gradient Solid(const Color& c);
    static Gradient Linear(Point from, Point to, const Color& c0, const Color& c1);
    static Gradient Vertical(const Rect& r, const Color& top, const Color& bottom);
    static Gradient Radial(Point centre, float radius, const Color& inner, const Color& outer);
    Gradient& Stop(float t, const Color& c);

    Color At(float x, float y) const;
};

enum class BlendMode { Over, Add };

// Fills the shape with the gradient.
void FillShape(Image& img, const Shape& shape, const Gradient& paint, BlendMode mode = BlendMode::Over);
// A band of the given width just inside the outline.
void StrokeShape(Image& img, const Shape& shape, float width, const Gradient& paint);
// A soft copy of the shape moved by (dx, dy), blurred over about blur pixels.
void DropShadow(Image& img, const Shape& shape, float dx, float dy, float blur, const Color& c);
// A halo around (and under) the shape that fades out over radius pixels, added.
void OuterGlow(Image& img, const Shape& shape, float radius, const Color& c);
// Lightens the inner edge facing the light (top-left) and darkens the one
// away from it, over depth pixels; strength 0..1.
void Bevel(Image& img, const Shape& shape, float depth, float strength);
// A soft white sheen over the top part of the shape.
void Gloss(Image& img, const Shape& shape, float strength);
// A radial light at (cx, cy) fading out over radius pixels, added.
void GlowSpot(Image& img, float cx, float cy, float radius, const Color& c);

// count stars scattered over the rectangle, seeded: small glows of up to
// size pixels, some brighter than others.
void Starfield(Image& img, const Rect& r, int count, float size, const Color& c, uint32_t seed);

// Seeded fractal noise in 0..1 (value noise, octaves halving in size).
// With periodX > 0 the noise repeats every periodX pixels across (exactly
// when periodX is a whole multiple of scale), for patterns laid side by side.
float FractalNoise(float x, float y, float scale, int octaves, uint32_t seed, float periodX = 0);
// Fills the rectangle with two colours mixed by fractal noise.
void NoiseFill(Image& img, const Rect& r, const Color& c0, const Color& c1, float scale, int octaves, uint32_t seed,
    float periodX = 0);
// Lays noise over the picture's opaque parts: amount 0..1 of lighter and
// darker speckle, keeping alpha.
void Grain(Image& img, float amount, float scale, uint32_t seed);
// Darkens the picture towards its edges; strength 0..1.
void Vignette(Image& img, float strength);

// A panel: drop shadow, gradient body, border, bevel.
struct PanelStyle {
    Color top{0.95f, 0.90f, 0.78f}, bottom{0.82f, 0.72f, 0.55f};
    float radius = 16;
    float border = 3;
    Color borderColor{0.55f, 0.40f, 0.15f};
    float shadow = 8;              // blur; 0 for none
    Point shadowOffset{0, 5};
    Color shadowColor{0, 0, 0, 0.45f};
    float bevel = 6;               // 0 for none
    float bevelStrength = 0.35f;
};
void Panel(Image& img, const Rect& r, const PanelStyle& style);

// The cuts of a gem.
enum class GemCut { Round, Square, Diamond, Hexagon, Triangle, Star, Drop, Heart, Octagon };
// A shaded gem centred at (cx, cy) that fits a box of size by size.
void Gem(Image& img, GemCut cut, float cx, float cy, float size, const Color& base);

// A board tile: a rounded square with a bevel and a faint sheen.
void Tile(Image& img, const Rect& r, const Color& base, float radius);

} // namespace bake

#endif
