#ifndef TOOLS_BAKE_CITY_CITY_PARTS_H
#define TOOLS_BAKE_CITY_CITY_PARTS_H
/*
 * The parts the city's buildings are made of: walls, roofs, windows, doors,
 * lamps, and the few pixel loops the drawing kit does not have (lines
 * laid inside a shape, rubbing a shape out, speckle). Coordinates are
 * pixels of the piece's picture, y growing downwards; the moon lights
 * everything from the upper left.
 */
#include <cstdint>
#include <initializer_list>

#include "tools/bake/draw/image.h"
#include "tools/bake/draw/paint.h"

namespace bake {
namespace city {

constexpr float kPi = 3.14159265358979f;

Color Hex(uint32_t rgb, float alpha = 1.0f);

// The house colours of the night town.
extern const Color kOutline;   // the dark line round every part
extern const Color kMoonlight; // the cool rim the moon lays on edges
extern const Color kLampGlow;  // the warm halo of a lit window or lamp
extern const Color kWood;
extern const Color kStone;

// A seeded number in 0..1 for (seed, i).
float Rand(uint32_t seed, int i);

// Colours and switches of one piece, and the running count of its windows
// (which of them are lit follows from the seed).
struct Look {
    Color wall, roof, trim;
    float lit = 0.75f;
    uint32_t seed = 1;
    int windows = 0;
    bool NextLit() { return Rand(seed, 1000 + windows++) < lit; }
};

Shape Poly(std::initializer_list<float> xy);
// A rectangle with a round top: the arch's radius is half its width.
Shape Arch(float x, float y, float w, float h);
// The upper half of an ellipse standing on yBase.
Shape HalfEllipse(float cx, float yBase, float rx, float ry);

void Fill(Image& img, const Shape& s, const Color& c);
void FillV(Image& img, const Shape& s, const Color& top, const Color& bottom);
void FillH(Image& img, const Shape& s, const Color& left, const Color& right);
void Stroke(Image& img, const Shape& s, float width, const Color& c);
// A straight stroke of the given width.
void Line(Image& img, float x0, float y0, float x1, float y1, float width, const Color& c);
// Horizontal (or vertical) lines of width every spacing pixels inside s.
void Courses(Image& img, const Shape& s, float spacing, float width, const Color& c, float offset = 0);
void Stripes(Image& img, const Shape& s, float spacing, float width, const Color& c, float offset = 0);
// Makes the inside of s transparent.
void Erase(Image& img, const Shape& s);
// Lighter and darker blotches inside s (stone, plaster, leaves).
void Speckle(Image& img, const Shape& s, float amount, float scale, uint32_t seed);

// A wall: shaded body, speckle, the moon's rim on its left, outline.
void Wall(Image& img, const Shape& s, const Color& c, uint32_t seed, float speckle = 0.10f);
void WallRect(Image& img, float x, float y, float w, float h, const Color& c, uint32_t seed);
// A window, lit or dark as the look decides (or as forceLit says: 0, 1).
void Window(Image& img, Look& look, float x, float y, float w, float h, bool arched = false, int forceLit = -1);
// n windows evenly spread between x0 and x1.
void WindowRow(Image& img, Look& look, float x0, float x1, float y, float w, float h, int n, bool arched = false);
// An arched door standing on yBottom, with a small lamp beside it.
void Door(Image& img, float cx, float yBottom, float w, float h, const Color& wood, bool lamp = true);
// Roofs. A gable spans x0..x1 on yBase up to yTop, overhanging by over.
void Gable(Image& img, float x0, float x1, float yBase, float yTop, float over, const Color& c);
// A steep cone (spire) of half width hw.
void Cone(Image& img, float cx, float yBase, float hw, float h, const Color& c);
void Dome(Image& img, float cx, float yBase, float rx, float ry, const Color& c);
// Battlements along yTop, teeth of tooth pixels.
void Crenels(Image& img, float x0, float x1, float yTop, float h, float tooth, const Color& c, uint32_t seed);
void Chimney(Image& img, float x, float yBase, float w, float h, const Color& c);
// A small flag on a pole whose foot is at (x, yFoot).
void Flag(Image& img, float x, float yFoot, float pole, const Color& c);
// A lantern with its glow centred at (cx, cy), size s.
void Lantern(Image& img, float cx, float cy, float s, const Color& light);
// A soft dark pool on the ground under a piece.
void GroundShadow(Image& img, float cx, float y, float rx);

} // namespace city
} // namespace bake

#endif
