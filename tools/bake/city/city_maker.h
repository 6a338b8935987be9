#ifndef TOOLS_BAKE_CITY_CITY_MAKER_H
#define TOOLS_BAKE_CITY_CITY_MAKER_H
/*
 * The city's buildings, drawn in code: <Make maker="city" kind="..."
 * file="after.png" before="before.png" w="" h="" .../> in the recipe of
 * "graph\city" draws one piece of the night town (a house, a tower, a
 * windmill, a bridge, a market ...) standing on the bottom edge of its
 * picture, lit by the moon from the upper left and by its own windows.
 *
 * With "before", the same piece is also drawn as it looks before it is
 * built: a faint blueprint ghost of its outline and main lines, at the
 * same size, so the layout lays both at one place and the build-up fades
 * one into the other.
 *
 * Common attributes: kind, file, before, w, h, seed (1), lit (the share of
 * windows lit, 0.75), and the colours wall, roof, trim. Every kind reads a
 * few of its own (see the table in city_maker.cpp); an attribute the kind
 * does not read is an error, as everywhere in the recipes.
 */
#include <string>
#include <vector>

class TiXmlElement;

namespace bake {

class Attrs;
struct BakeContext;
struct RecipeItem;

std::vector<std::string> CityOutputs(const TiXmlElement* e, const std::string& folder);
bool MakeCity(Attrs& a, const RecipeItem& item, const BakeContext& ctx);

} // namespace bake

#endif
