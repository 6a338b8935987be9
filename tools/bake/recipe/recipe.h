#ifndef TOOLS_BAKE_RECIPE_RECIPE_H
#define TOOLS_BAKE_RECIPE_RECIPE_H
/*
 * Recipes: how the baker makes the generated files of the content tree.
 *
 * A recipe file is any file named *.recipe in the content sources. It is
 * XML; each top-level element makes one output (or a few, for fonts and
 * atlases), named by its "file" attribute relative to the recipe's own
 * folder:
 *
 *   <Color name="panel" value="#E8D8B0"/>            a colour for this file
 *   <Picture file="cursor.png" w="42" h="55"> ... </Picture>
 *   <Picture file="KVT_Logo.jpg" w="1366" h="768" quality="88"> ... </Picture>
 *   <Sound file="mouse_click.ogg" rate="22050" channels="1" seconds="0.2"> ... </Sound>
 *   <Music file="menu.ogg" bpm="76" progression="Am F C G" form="AABA" .../>
 *   <Video file="demo.avi" w="480" h="272" fps="25" seconds="6" scene="gems"/>
 *   <Copy file="LICENSE-DejaVu.txt" from="/usr/share/doc/fonts-dejavu-core/copyright" loose="1"/>
 *   <Fonts file="fonts.xml"> <Font name="FONT_text" ttf="DejaVuSans.ttf" size="20" .../> </Fonts>
 *   <Atlas file="pack.png" def="pack.xml"> <Picture name="..." w="" h=""> ... </Picture> </Atlas>
 *   <Make maker="name" file="..." .../>                a maker written in C++
 *
 * The children of Picture, Sound and the attributes of every element are
 * listed in tools/bake/recipe/README.md. Attributes a handler does not know are
 * errors, so a misspelt one never goes unnoticed. Colours are "#RRGGBB",
 * "#RRGGBBAA" or "@name" (the file's own colours, then the house palette),
 * each optionally followed by "/alpha" ("@ink/0.5").
 *
 * Outputs run in stages so that later ones may use earlier ones: copies and
 * fonts first, then pictures, sounds, music and video, then pictures that
 * draw other baked pictures, then atlases.
 */
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "tools/bake/draw/image.h"

namespace bake {

class FontLibrary;

// Where a bake reads and writes, shared by every recipe.
struct BakeContext {
    std::string treeRoot;   // files that go into "data.bin"
    std::string looseRoot;  // files that stay beside it
    FontLibrary* fonts = nullptr;
    // Outputs a recipe asked to keep beside "data.bin" (loose="1").
    std::set<std::string> forcedLoose;

    // The disk path an output of this game name is written to.
    std::string OutputPath(const std::string& gameName) const;
};

class RecipeFile;

// One element of a recipe file that makes files.
struct RecipeItem {
    const RecipeFile* file = nullptr;
    const TiXmlElement* element = nullptr;
    std::vector<std::string> outputs; // game names
    int stage = 1;
    bool loose = false;               // the outputs stay beside "data.bin"
};

class RecipeFile {
public:
    // Parses the recipe and lists its items. False with the reasons added
    // to errors ("file:line: text") when it does not parse or an element is
    // not understood.
    bool Load(const std::vector<uint8_t>& text, const std::string& gameName, std::vector<std::string>* errors);

    const std::string& Name() const { return m_name; }
    const std::string& Folder() const { return m_folder; }
    const std::vector<RecipeItem>& Items() const { return m_items; }
    // "name:line" of an element, for messages.
    std::string Where(const TiXmlNode* node) const;
    // A colour of this file, or of the house palette; false when unknown.
    bool LookUpColour(const std::string& name, Color* out) const;

private:
    std::string m_name;
    std::string m_folder;
    TiXmlDocument m_doc;
    std::map<std::string, Color> m_colours;
    std::vector<RecipeItem> m_items;
};

// Makes the item's outputs. False with the reasons added to errors.
bool RunRecipeItem(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors);

// The house palette: the named colours every recipe can use as "@name".
const std::map<std::string, Color>& HousePalette();

// Parses a colour as recipes write it; false when it is not one.
bool ParseColour(const std::string& text, const RecipeFile* file, Color* out);

} // namespace bake

#endif
