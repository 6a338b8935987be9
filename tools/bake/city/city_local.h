#ifndef TOOLS_BAKE_CITY_CITY_LOCAL_H
#define TOOLS_BAKE_CITY_CITY_LOCAL_H
// What the city maker's files share: the piece being drawn and the kinds
// drawn outside city_maker.cpp.
#include "tools/bake/city/city_parts.h"

namespace bake {

class Attrs;

namespace city {

// One piece: its picture, its recipe element and its look.
struct Piece {
    Image& img;
    Attrs& a;
    Look& look;
    float w, h;
};

// The scenery behind and under the town (city_scenery.cpp).
void DrawLand(Piece& p);
void DrawMountains(Piece& p);
void DrawMoon(Piece& p);

} // namespace city
} // namespace bake

#endif
