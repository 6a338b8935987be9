#ifndef TOOLS_BAKE_MATCH3_M3_SCENE_MAKER_H
#define TOOLS_BAKE_MATCH3_M3_SCENE_MAKER_H
/*
 * The match-3 board's little animations as binary scenes:
 * <Make maker="m3_scene" kind="..." file="name.scn" frames="24"/>.
 *
 * Kinds, each a sprite or two of "graph\scene_tex\" moved frame by frame:
 *   bug_idle, bug_idle2   a beetle at rest, breathing / looking round
 *   bug_go                a beetle walking (its body sways)
 *   bug_fly               a beetle flying off, wings beating
 *   drop                  a water drop wobbling in its cell
 *   arrow_lr, arrow_ud    the hint's mouse dragging along a two-way arrow,
 *                         one way in the first half of the loop and back
 *                         in the second, the button held for the first
 *                         quarter of each half (use frames="160")
 *   arrow_lr_pressed, arrow_ud_pressed   the same with the button held
 * Scenes are centred on their placement point; the beetle is drawn at half
 * size, the drop and the arrows at full size.
 */
#include <string>
#include <vector>

class TiXmlElement;

namespace bake {

class Attrs;
struct BakeContext;
struct RecipeItem;

std::vector<std::string> M3SceneOutputs(const TiXmlElement* e, const std::string& folder);
bool MakeM3Scene(Attrs& a, const RecipeItem& item, const BakeContext& ctx);

} // namespace bake

#endif
