/*
 * Turns the XML text of a recipe file into items to bake, and later bakes a single item on
 * request. Load gives each item its output names and a stage; RunRecipeItem then picks the
 * function for it by the element's name. Those functions read attributes through Attrs, which
 * notes every name asked for, so Finish must come after the last read to tell which ones are
 * unknown. Errors are collected in a list the caller passes along, and success is often judged by
 * whether that list has grown. Items point back into the loaded file, which must therefore outlive
 * them.
 */
#include "tools/bake/recipe/recipe.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "services/resources/xml_helper.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// Each digit shifts the value by four bits: "ff" gives 15 * 16 + 15 = 255. Beyond eight digits the
// upper ones would be lost, so the caller checks the length. On failure *out is left alone.
bool ParseHex(const std::string& digits, uint32_t* out)
{
    if (digits.empty())
        return false;
    uint32_t v = 0;
    for (char c : digits) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * 16 + uint32_t(d);
    }
    *out = v;
    return true;
}

} // namespace

// Built on the first call and kept until the program ends, so the returned reference stays valid.
const std::map<std::string, Color>& HousePalette()
{
    // One family of colours for every screen: deep night blues behind,
    // parchment and gold in front, a few jewel tones for accents.
    static const std::map<std::string, Color> kPalette = {
        {"ink", Color::FromHex(0x141a33)},
        {"night", Color::FromHex(0x1f2a52)},
        {"dusk", Color::FromHex(0x35477d)},
        {"mist", Color::FromHex(0x6c7fb5)},
        {"sky", Color::FromHex(0x9fc3e8)},
        {"parchment", Color::FromHex(0xf4e9d0)},
        {"sand", Color::FromHex(0xdcc39a)},
        {"wood", Color::FromHex(0x7a4f2b)},
        {"bark", Color::FromHex(0x4a2f1a)},
        {"gold", Color::FromHex(0xe8b64c)},
        {"amber", Color::FromHex(0xf2994a)},
        {"copper", Color::FromHex(0xb5652d)},
        {"ivory", Color::FromHex(0xfff8e8)},
        {"ruby", Color::FromHex(0xd7263d)},
        {"emerald", Color::FromHex(0x1b998b)},
        {"sapphire", Color::FromHex(0x2e86de)},
        {"topaz", Color::FromHex(0xf6c90e)},
        {"amethyst", Color::FromHex(0x8e44ad)},
        {"jade", Color::FromHex(0x3ec46d)},
        {"pearl", Color::FromHex(0xe8eef2)},
        {"coral", Color::FromHex(0xff6f59)},
        {"black", Color(0, 0, 0)},
        {"white", Color(1, 1, 1)},
        {"clear", Color(0, 0, 0, 0)},
    };
    return kPalette;
}

// Accepts #RRGGBB, #RRGGBBAA and @name, each with an optional alpha after a slash, as in
// "@gold/0.5". On failure *out keeps its old value. The file may be null; then only the house
// colours are known.
bool ParseColour(const std::string& text, const RecipeFile* file, Color* out)
{
    std::string body = text;
    float alpha = 1.0f;
    size_t slash = text.find('/');
    if (slash != std::string::npos) {
        body = text.substr(0, slash);
        std::string a = text.substr(slash + 1);
        char* end = nullptr;
        double v = XmlStrToDouble(a.c_str(), &end);
        // The number must take up the whole rest of the text, so "/0.5x" and a bare slash both
        // fail.
        if (a.empty() || *end || v < 0 || v > 1)
            return false;
        alpha = float(v);
    }
    Color c;
    if (!body.empty() && body[0] == '#') {
        uint32_t v;
        std::string digits = body.substr(1);
        if (!ParseHex(digits, &v))
            return false;
        // With eight digits the text has alpha last, while FromHex is given it on top, so the
        // lowest byte moves to the front: 11223380 becomes 0x80112233.
        if (digits.size() == 6)
            c = Color::FromHex(v);
        else if (digits.size() == 8)
            c = Color::FromHex(((v & 0xFF) << 24) | (v >> 8), true);
        else
            return false;
    } else if (!body.empty() && body[0] == '@') {
        std::string name = body.substr(1);
        // With a file, LookUpColour also fills in c; without one this only tests the name, and the
        // colour is fetched below.
        if (file ? !file->LookUpColour(name, &c) : !HousePalette().count(name))
            return false;
        if (!file)
            c = HousePalette().at(name);
    } else {
        return false;
    }
    *out = c.Fade(alpha);
    return true;
}

// A name goes to the loose root either by the general rule or because it is in forcedLoose.
// Writers and readers of baked files both ask here, so they agree on the place.
std::string BakeContext::OutputPath(const std::string& gameName) const
{
    bool loose = IsLooseOnly(gameName) || forcedLoose.count(gameName);
    return DiskPath(loose ? looseRoot : treeRoot, gameName);
}

// --- Attrs -----------------------------------------------------------------

Attrs::Attrs(const TiXmlElement* e, const RecipeFile* file, std::vector<std::string>* errors)
    : m_e(e), m_file(file), m_errors(errors), m_errorsAtStart(errors->size())
{
}

// Marks the name as known even when the attribute is absent. An empty attribute counts as present.
bool Attrs::Has(const char* name)
{
    m_used.insert(name);
    return m_e->Attribute(name) != nullptr;
}

// The default is for a missing attribute only; an empty one yields an empty string.
std::string Attrs::Text(const char* name, const std::string& def)
{
    m_used.insert(name);
    const char* v = m_e->Attribute(name);
    return v ? std::string(v) : def;
}

// Treats an empty value as missing. The caller gets an empty string and can read on; Finish will
// fail because of the recorded error.
std::string Attrs::Need(const char* name)
{
    m_used.insert(name);
    const char* v = m_e->Attribute(name);
    if (!v || !*v) {
        Error(std::string("needs the attribute \"") + name + "\"");
        return "";
    }
    return v;
}

// Returns the default both for a missing attribute and, after recording an error, for a bad one,
// so callers can go on with a usable value.
double Attrs::Num(const char* name, double def)
{
    m_used.insert(name);
    const char* v = m_e->Attribute(name);
    if (!v)
        return def;
    char* end = nullptr;
    double d = XmlStrToDouble(v, &end);
    // Blanks after the number are allowed; anything else, as in "12px", is an error.
    while (end && (*end == ' ' || *end == '\t'))
        ++end;
    if (end == v || (end && *end) || !std::isfinite(d)) {
        Error(std::string("\"") + name + "\" is not a number: " + v);
        return def;
    }
    return d;
}

// "24.0" passes and "2.5" does not. The range is tested before the cast, since converting a double
// that does not fit an int is undefined. When Num has already complained it returns the default,
// which passes here without a second error.
int Attrs::Int(const char* name, int def)
{
    double d = Num(name, def);
    if (d != std::floor(d) || d < -2147483647.0 || d > 2147483647.0) {
        Error(std::string("\"") + name + "\" is not a whole number");
        return def;
    }
    return int(d);
}

// The default is turned into text first, so a missing attribute takes the same path as a written
// one. The words are case-sensitive, and an empty value is an error.
bool Attrs::Bool(const char* name, bool def)
{
    std::string v = Text(name, def ? "1" : "0");
    if (v == "1" || v == "true" || v == "yes")
        return true;
    if (v == "0" || v == "false" || v == "no")
        return false;
    Error(std::string("\"") + name + "\" is not 0 or 1: " + v);
    return def;
}

Color Attrs::Colour(const char* name, const Color& def)
{
    m_used.insert(name);
    const char* v = m_e->Attribute(name);
    if (!v)
        return def;
    Color c;
    if (!ParseColour(v, m_file, &c)) {
        Error(std::string("\"") + name + "\" is not a colour: " + v);
        return def;
    }
    return c;
}

// Commas and blanks are equal as separators: "0,0 10,0 5,8" gives six numbers. A missing attribute
// gives an empty list.
std::vector<float> Attrs::Numbers(const char* name)
{
    std::vector<float> out;
    std::string v = Text(name);
    const char* p = v.c_str();
    while (*p) {
        while (*p == ' ' || *p == ',' || *p == '\t' || *p == '\n')
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        double d = XmlStrToDouble(p, &end);
        // Without progress the loop would never end, so the first thing that is no number drops
        // the whole list.
        if (end == p) {
            Error(std::string("\"") + name + "\" holds something that is not a number");
            return {};
        }
        out.push_back(float(d));
        p = end;
    }
    return out;
}

// A missing attribute is checked like a written one, so the default must itself be among the
// words. The result is then one of them in every case, and callers need no branch for a stray
// word.
std::string Attrs::Choice(const char* name, const std::vector<std::string>& words, const std::string& def)
{
    std::string v = Text(name, def);
    for (const std::string& w : words)
        if (v == w)
            return v;
    std::string list;
    for (const std::string& w : words)
        list += (list.empty() ? "" : ", ") + w;
    Error(std::string("\"") + name + "\" must be one of " + list + ", not " + v);
    return def;
}

// Adding to the shared list is also what makes Finish return false.
void Attrs::Error(const std::string& text)
{
    m_errors->push_back(m_file->Where(m_e) + ": <" + m_e->ValueStr() + "> " + text);
}

// Call it once, after all reads. It compares the list's length with that at construction, so
// errors others added meanwhile count too: a <Repeat> fails with the steps inside it.
bool Attrs::Finish()
{
    for (const TiXmlAttribute* a = m_e->FirstAttribute(); a; a = a->Next())
        if (!m_used.count(a->Name()))
            Error(std::string("does not know the attribute \"") + a->Name() + "\"");
    return m_errors->size() == m_errorsAtStart;
}

// --- Recipe files ------------------------------------------------------------

std::string RecipeFile::Where(const TiXmlNode* node) const
{
    return "content\\" + m_name + ":" + std::to_string(node ? node->Row() : 0);
}

// The file's own colours come first, so a recipe can redefine a house colour for itself.
bool RecipeFile::LookUpColour(const std::string& name, Color* out) const
{
    auto it = m_colours.find(name);
    if (it != m_colours.end()) {
        *out = it->second;
        return true;
    }
    auto h = HousePalette().find(name);
    if (h == HousePalette().end())
        return false;
    *out = h->second;
    return true;
}

// Reads on after a faulty element to gather as many errors as it can; only XML that does not parse
// ends it at once.
bool RecipeFile::Load(const std::vector<uint8_t>& text, const std::string& gameName, std::vector<std::string>* errors)
{
    m_name = gameName;
    m_folder = GameFolder(gameName);
    // The list may already hold errors of other files, so success means that none were added here.
    size_t before = errors->size();
    if (!XmlParse(m_doc, text.data(), text.size())) {
        errors->push_back("content\\" + gameName + ":" + std::to_string(m_doc.ErrorRow()) + ": " + m_doc.ErrorDesc());
        return false;
    }
    for (const TiXmlElement* e = m_doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const std::string& kind = e->ValueStr();
        if (kind == "Color") {
            const char* name = e->Attribute("name");
            const char* value = e->Attribute("value");
            Color c;
            // Colours are looked up as the file is read, so a <Color> can refer only to colours
            // above it, whereas drawing steps are read later and see them all. A repeated name
            // takes the last value.
            if (!name || !value || !ParseColour(value, this, &c))
                errors->push_back(Where(e) + ": <Color> needs a name and a colour value");
            else
                m_colours[name] = c;
            continue;
        }
        RecipeItem item;
        // The item borrows this object and a node of m_doc, so both must stay in place while items
        // are in use.
        item.file = this;
        item.element = e;
        if (kind == "Picture" || kind == "Sound" || kind == "Music" || kind == "Video" || kind == "Copy") {
            const char* file = e->Attribute("file");
            if (!file || !*file) {
                errors->push_back(Where(e) + ": <" + kind + "> needs the attribute \"file\"");
                continue;
            }
            item.outputs.push_back(JoinGameName(m_folder, file));
            // The stage reflects what an item needs: 0 for copies and fonts, 1 for most others, 2
            // for a picture that draws baked pictures, 3 for an atlas, which may take any of
            // these.
            item.stage = kind == "Copy" ? 0 : (kind == "Picture" && PictureUsesPictures(e) ? 2 : 1);
        } else if (kind == "Fonts") {
            item.outputs = FontOutputs(e, m_folder, errors, this);
            item.stage = 0;
        } else if (kind == "Atlas") {
            const char* file = e->Attribute("file");
            const char* def = e->Attribute("def");
            if (!file || !*file || !def || !*def) {
                errors->push_back(Where(e) + ": <Atlas> needs the attributes \"file\" and \"def\"");
                continue;
            }
            // MakeAtlasItem relies on this order: the picture first, then the definition.
            item.outputs = {JoinGameName(m_folder, file), JoinGameName(m_folder, def)};
            item.stage = 3;
        } else if (kind == "Make") {
            const char* name = e->Attribute("maker");
            // FindMaker takes a std::string, which must not be built from a null pointer, hence
            // the test.
            const Maker* maker = name ? FindMaker(name) : nullptr;
            if (!maker) {
                errors->push_back(Where(e) + ": <Make> names no known maker");
                continue;
            }
            item.outputs = maker->outputs(e, m_folder);
            item.stage = maker->stage;
            if (item.outputs.empty()) {
                errors->push_back(Where(e) + ": <Make maker=\"" + name + "\"> names no output");
                continue;
            }
        } else {
            errors->push_back(Where(e) + ": unknown recipe element <" + kind + ">");
            continue;
        }
        const char* loose = e->Attribute("loose");
        // The same words Attrs::Bool takes as true. Any other word means not loose here and is
        // reported when the item's function reads the attribute, as MakePicture does.
        item.loose = loose && (!std::strcmp(loose, "1") || !std::strcmp(loose, "true") || !std::strcmp(loose, "yes"));
        for (const std::string& out : item.outputs) {
            // An empty answer means the name is fine. A bad name still leaves the item in the
            // list, but makes Load return false.
            std::string why = CheckGameName(out);
            if (!why.empty())
                errors->push_back(Where(e) + ": output " + out + ": " + why);
        }
        m_items.push_back(item);
    }
    return errors->size() == before;
}

// The names must match those Load accepts; a kind added there needs a branch here, or it ends in
// the error at the bottom.
bool RunRecipeItem(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    const std::string& kind = item.element->ValueStr();
    if (kind == "Picture")
        return MakePicture(item, ctx, errors);
    if (kind == "Sound")
        return MakeSound(item, ctx, errors);
    if (kind == "Music")
        return MakeMusic(item, ctx, errors);
    if (kind == "Video")
        return MakeVideo(item, ctx, errors);
    if (kind == "Copy")
        return MakeCopy(item, ctx, errors);
    if (kind == "Fonts")
        return MakeFonts(item, ctx, errors);
    if (kind == "Atlas")
        return MakeAtlasItem(item, ctx, errors);
    if (kind == "Make")
        return MakeByMaker(item, ctx, errors);
    errors->push_back(item.file->Where(item.element) + ": unknown recipe element <" + kind + ">");
    return false;
}

// Copies byte for byte without looking at the format. The source path is used as written, while
// the target goes through OutputPath.
bool MakeCopy(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    a.Need("file");
    std::string from = a.Need("from");
    a.Bool("loose", false);
    if (!a.Finish())
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadFile(from, &bytes)) {
        a.Error("cannot read " + from);
        return false;
    }
    if (!WriteFile(ctx.OutputPath(item.outputs[0]), bytes.data(), bytes.size())) {
        a.Error("cannot write " + item.outputs[0]);
        return false;
    }
    return true;
}

// Shares one Attrs with the maker, so the names the maker reads count as known.
bool MakeByMaker(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    const Maker* maker = FindMaker(a.Need("maker"));
    a.Bool("loose", false);
    if (!maker) {
        a.Error("names no known maker");
        return false;
    }
    bool ok = maker->make(a, item, ctx);
    // Finish can only run once the maker has read its attributes, so an unknown one is reported
    // after the outputs may have been written.
    return a.Finish() && ok;
}

} // namespace bake
