#ifndef TOOLS_BAKE_RECIPE_RECIPE_LOCAL_H
#define TOOLS_BAKE_RECIPE_RECIPE_LOCAL_H
// Internals shared by the recipe handlers.
#include <set>
#include <string>
#include <vector>

#include "tools/bake/recipe/recipe.h"

namespace bake {

// Reads one element's attributes, remembering which were asked for, so that
// Finish can report the ones nobody knows. Every reader records an error
// (and returns the default) when the value does not parse.
class Attrs {
public:
    Attrs(const TiXmlElement* e, const RecipeFile* file, std::vector<std::string>* errors);

    bool Has(const char* name);
    std::string Text(const char* name, const std::string& def = "");
    // The attribute must be present; an error otherwise.
    std::string Need(const char* name);
    double Num(const char* name, double def);
    float Float(const char* name, float def) { return float(Num(name, def)); }
    int Int(const char* name, int def);
    bool Bool(const char* name, bool def);
    Color Colour(const char* name, const Color& def);
    // A list of numbers separated by commas or blanks.
    std::vector<float> Numbers(const char* name);
    // One of the given words; an error for any other.
    std::string Choice(const char* name, const std::vector<std::string>& words, const std::string& def);

    // Records an error about this element.
    void Error(const std::string& text);
    // Reports attributes that were never asked for; true when no error was
    // recorded for this element at all.
    bool Finish();

    const TiXmlElement* Element() const { return m_e; }
    const RecipeFile* File() const { return m_file; }
    std::vector<std::string>* Errors() const { return m_errors; }

private:
    const TiXmlElement* m_e;
    const RecipeFile* m_file;
    std::vector<std::string>* m_errors;
    std::set<std::string> m_used;
    size_t m_errorsAtStart;
};

// The handlers of the element kinds; each writes its outputs and returns
// false after recording errors.
bool MakePicture(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeSound(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeMusic(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeVideo(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeCopy(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeFonts(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeAtlasItem(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);
bool MakeByMaker(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);

// The files a <Fonts> element makes: its list and each font's image and
// glyph table.
std::vector<std::string> FontOutputs(const TiXmlElement* e, const std::string& folder, std::vector<std::string>* errors,
    const RecipeFile* file);

// Draws the steps of a <Picture> (or of an atlas region) into img.
bool DrawPictureSteps(const TiXmlElement* e, Image& img, const RecipeItem& item, const BakeContext& ctx,
    std::vector<std::string>* errors);

// True when a picture recipe draws another baked picture (it then waits
// for the stage after the plain pictures).
bool PictureUsesPictures(const TiXmlElement* e);

// A maker written in C++ for a <Make maker="..."> element: it reads its
// attributes through a and writes the files it declared.
struct Maker {
    const char* name;
    // Stage the maker runs in (see recipe.h).
    int stage;
    // The game names it writes, from its attributes (relative to the
    // recipe's folder already joined); at least one.
    std::vector<std::string> (*outputs)(const TiXmlElement* e, const std::string& folder);
    bool (*make)(Attrs& a, const RecipeItem& item, const BakeContext& ctx);
};
// The table of makers; null when the name is unknown.
const Maker* FindMaker(const std::string& name);

} // namespace bake

#endif
