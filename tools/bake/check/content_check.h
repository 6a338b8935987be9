#ifndef TOOLS_BAKE_CHECK_CONTENT_CHECK_H
#define TOOLS_BAKE_CHECK_CONTENT_CHECK_H
/*
 * Checks over a baked content tree, run by the baker after every bake:
 * every XML file parses with the game's own XML helper, and what the game
 * will look up by name exists under that exact name: the preload list's
 * entries and its total, the fonts' images and glyph tables, the effects
 * that sound\volumes.xml tunes, and the pictures, fonts, scenes, particle
 * descriptions and videos that layouts and window files name. A failed
 * check fails the build, since the game would quietly show or play nothing
 * in its place.
 */
#include <string>
#include <vector>

namespace bake {

// Checks the tree (packed files) and the loose files beside it; adds one
// line per problem to errors. True when there was none.
bool CheckContent(const std::string& treeRoot, const std::string& looseRoot, std::vector<std::string>* errors);

} // namespace bake

#endif
