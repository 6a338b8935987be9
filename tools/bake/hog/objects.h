#ifndef TOOLS_BAKE_HOG_OBJECTS_H
#define TOOLS_BAKE_HOG_OBJECTS_H
/*
 * The things a player looks for in the hidden-object scenes, each drawn
 * upright into the pen's unit box as a cartoon with an ink outline: a shape
 * a player names at a glance (a key, a teacup, an anchor).
 */
#include <string>
#include <vector>

#include "tools/bake/hog/pen.h"

namespace bake::hog {

// Draws the object of that kind; false for a kind there is no drawing of.
bool DrawObject(const std::string& kind, Pen& pen);

// Every kind DrawObject knows, in a fixed order.
const std::vector<std::string>& ObjectKinds();

} // namespace bake::hog

#endif
