#ifndef TOOLS_BAKE_HOG_PEN_H
#define TOOLS_BAKE_HOG_PEN_H
/*
 * A pen for the picture games' illustrations: shapes given in a unit box
 * (0..100 on both axes) that the pen places and scales onto a canvas, each
 * drawn as a cartoon part: an ink outline under a shaded fill (lighter at
 * the top, darker at the bottom), so that parts drawn one after the other
 * read as one object with its inner edges.
 */
#include <initializer_list>
#include <vector>

#include "tools/bake/draw/image.h"
#include "tools/bake/draw/paint.h"

namespace bake::hog {

class Pen {
public:
    // (ox, oy): where the unit box's corner lands; size: the box's size in pixels.
    Pen(Image& img, float ox, float oy, float size) : m_img(img), m_ox(ox), m_oy(oy), m_s(size / 100.0f) {}

    Image& Canvas() { return m_img; }
    Point P(float u, float v) const { return Point{m_ox + u * m_s, m_oy + v * m_s}; }
    float L(float units) const { return units * m_s; }

    // Shapes in unit coordinates.
    Shape Poly(std::initializer_list<Point> units) const;
    Shape Poly(const std::vector<Point>& units) const;
    Shape Circle(float cx, float cy, float r) const;
    Shape Ellipse(float cx, float cy, float rx, float ry) const;
    Shape Box(float x, float y, float w, float h, float r = 0) const;
    // A band of the given width along the segment, with round ends.
    Shape Bar(float x0, float y0, float x1, float y1, float width) const;
    // A closed band along an arc of the circle, from angle a0 to a1
    // (degrees, 0 pointing right, growing clockwise on screen).
    Shape Arc(float cx, float cy, float r, float width, float a0, float a1) const;
    // A regular n-pointed star.
    Shape StarShape(float cx, float cy, float r1, float r2, int n, float rotation) const;

    // The outline width in pixels (at least 1.2) and its colour.
    void SetInk(const Color& ink, float widthUnits)
    {
        m_ink = ink;
        m_inkW = widthUnits;
    }
    // A part: the outline, then the fill from top to bottom colour.
    void Part(const Shape& s, const Color& top, const Color& bottom);
    void Part(const Shape& s, const Color& c) { Part(s, Shade(c, 1.18f), Shade(c, 0.82f)); }
    // Only the fill, without outline.
    void Flat(const Shape& s, const Color& c);
    void Flat(const Shape& s, const Color& top, const Color& bottom);
    // A ring: its outline and fill as a band.
    void Ring(float cx, float cy, float r, float width, const Color& c);
    // A thin line drawn in the colour, no outline.
    void Line(float x0, float y0, float x1, float y1, float width, const Color& c);
    // A shine spot.
    void Shine(float cx, float cy, float rx, float ry, float strength = 0.55f);

private:
    Gradient Vertical(const Shape& s, const Color& top, const Color& bottom) const;

    Image& m_img;
    float m_ox, m_oy, m_s;
    Color m_ink{0.16f, 0.10f, 0.06f, 1.0f};
    float m_inkW = 2.4f;
};

// Turns the picture by degrees (clockwise) about its centre into a new
// canvas that holds all of it, sampled with bilinear filtering.
Image Rotated(const Image& src, float degrees);

// The smallest box holding every pixel with alpha above the threshold;
// w = 0 for a picture that has none.
struct PixelBox {
    int x = 0, y = 0, w = 0, h = 0;
};
PixelBox OpaqueBox(const Image& img, float threshold = 0.004f);

// A copy of the box (which may stick out of the picture: that part is clear).
Image Crop(const Image& img, int x, int y, int w, int h);

// Shifts every colour of the picture towards c by amount (0..1), keeping alpha.
void Tint(Image& img, const Color& c, float amount);

// The average colour of the box, weighted by alpha.
Color Average(const Image& img, int x, int y, int w, int h);

} // namespace bake::hog

#endif
