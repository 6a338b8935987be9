#ifndef TOOLS_BAKE_HOG_HOG_MAKERS_H
#define TOOLS_BAKE_HOG_HOG_MAKERS_H
/*
 * The makers of the picture games' levels (see the table in
 * tools/bake/recipe/makers.cpp): "hog_levels" writes the hidden-object
 * scenes and "hog\layouts.xml", "ftd_levels" the find-the-difference
 * pictures and "ftd\layouts.xml".
 */
#include <string>
#include <vector>

#include "tools/bake/recipe/recipe_local.h"

namespace bake {

std::vector<std::string> HogLevelOutputs(const TiXmlElement* e, const std::string& folder);
bool MakeHogLevels(Attrs& a, const RecipeItem& item, const BakeContext& ctx);

std::vector<std::string> FtdLevelOutputs(const TiXmlElement* e, const std::string& folder);
bool MakeFtdLevels(Attrs& a, const RecipeItem& item, const BakeContext& ctx);

} // namespace bake

#endif
