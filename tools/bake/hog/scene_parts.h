#ifndef TOOLS_BAKE_HOG_SCENE_PARTS_H
#define TOOLS_BAKE_HOG_SCENE_PARTS_H
/*
 * Furniture and props the scenes are built from. Every part takes its
 * place in pixels and draws with the pen's cartoon style (a Pen over the
 * whole canvas with a 100-pixel box, so units are pixels).
 */
#include <vector>

#include "tools/bake/hog/pen.h"
#include "tools/bake/hog/scenes.h"

namespace bake::hog {

Color Hex(uint32_t rgb, float a = 1.0f);

// Boards of height plankH across the rectangle, each a little different.
void Planks(Image& img, const Rect& r, const Color& c, float plankH, uint32_t seed, bool vertical = false);
// A wall of two-tone stripes with a small motif.
void Wallpaper(Image& img, const Rect& r, const Color& base, const Color& motif, uint32_t seed);
// A book standing on y (its bottom), leaning by lean pixels at the top.
void Book(Pen& p, float x, float y, float w, float h, const Color& c, float lean = 0);
// A row of books from x0 to x1 standing on y, heights up to maxH.
void BookRow(Pen& p, Dice& dice, float x0, float x1, float y, float maxH);
void Jar(Pen& p, float cx, float bottom, float w, float h, const Color& c);
void Vase(Pen& p, float cx, float bottom, float size, const Color& c, Dice& dice);
void PottedPlant(Pen& p, float cx, float bottom, float size, Dice& dice);
void Globe(Pen& p, float cx, float bottom, float size);
void Painting(Pen& p, float x, float y, float w, float h, uint32_t seed);
void Curtain(Pen& p, float x, float y, float w, float h, const Color& c, bool left);
void Rug(Pen& p, float cx, float cy, float rx, float ry, const Color& c, const Color& trim);
void Papers(Pen& p, Dice& dice, float x, float y, int count);
void Cat(Pen& p, float cx, float bottom, float size, const Color& c);
void Barrel(Pen& p, float cx, float bottom, float w, float h);
void Crate(Pen& p, float x, float y, float w, float h, const Color& c);
// Round fruit heaped in a pile.
void FruitPile(Pen& p, Dice& dice, float cx, float bottom, float width, const std::vector<Color>& colours,
    float r);
void RopeCoil(Pen& p, float cx, float cy, float r);
void Cloud(Pen& p, float cx, float cy, float size, float alpha = 1.0f);
void Gull(Pen& p, float cx, float cy, float size);
void Flower(Pen& p, float cx, float cy, float r, const Color& petals);
void Tree(Pen& p, float cx, float bottom, float size, const Color& leaves);
void House(Pen& p, float x, float bottom, float w, float h, const Color& wall, const Color& roof);
// A box with a lid.
void Box(Pen& p, float x, float bottom, float w, float h, const Color& c);
// A rolled paper lying on y (its bottom), from x0 to x1.
void Scroll(Pen& p, float x0, float x1, float bottom, float r);
// Books lying flat, one on the other.
void BookStack(Pen& p, Dice& dice, float cx, float bottom, int count, float w);
void Bowl(Pen& p, Dice& dice, float cx, float bottom, float w, const Color& c);
void Yarn(Pen& p, float cx, float cy, float r, const Color& c);
void Owl(Pen& p, float cx, float bottom, float size, const Color& c);
void Plate(Pen& p, float cx, float cy, float r, const Color& c);
void Pencils(Pen& p, float cx, float bottom, float size);
void Envelope(Pen& p, float cx, float cy, float w, float angle);
void Trunk(Pen& p, float x, float bottom, float w, float h);
void Sack(Pen& p, float cx, float bottom, float w, float h);
void Bucket(Pen& p, float cx, float bottom, float w, float h, const Color& c);
void Oar(Pen& p, float x0, float y0, float x1, float y1);
void Bunting(Pen& p, float x0, float y0, float x1, float y1, float sag, int flags);
void Basket(Pen& p, float cx, float bottom, float w, float h);
void Buoy(Pen& p, float cx, float cy, float r);
void Bottles(Pen& p, Dice& dice, float x0, float bottom, int count);

} // namespace bake::hog

#endif
