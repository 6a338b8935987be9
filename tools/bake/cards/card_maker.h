#ifndef TOOLS_BAKE_CARDS_CARD_MAKER_H
#define TOOLS_BAKE_CARDS_CARD_MAKER_H
/*
 * The solitaire's card deck, drawn in code: <Make maker="cards"/> in the
 * recipe of "graph\Cards" writes the 52 faces ("card_<suit>_<rank>.png",
 * suits c d h s, ranks 2..10 J Q K A), the joker ("card_JOKER.png"), the
 * plain face, the face of a covered card, the back, the shadow and the
 * glow ("cards_face.png", "cards_face_blocked.png", "cards_back.png",
 * "cards_shadow.png", "cards_glow.png").
 *
 * Every picture is 120 by 170 with the 100 by 150 card in its middle, so
 * the game lays them on one another at one place and turns them about one
 * centre. The face pictures are transparent around their marks: the game
 * draws them over the plain (or covered) face. Ranks are lettered with
 * DejaVu fonts rasterised at the size each mark needs.
 */
#include <string>
#include <vector>

class TiXmlElement;

namespace bake {

class Attrs;
struct BakeContext;
struct RecipeItem;

std::vector<std::string> CardOutputs(const TiXmlElement* e, const std::string& folder);
bool MakeCards(Attrs& a, const RecipeItem& item, const BakeContext& ctx);

} // namespace bake

#endif
