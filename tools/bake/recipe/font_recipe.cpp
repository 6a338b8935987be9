// <Fonts>: bitmap fonts baked from the DejaVu fonts, and the list that
// names them ("fonts\fonts.xml").
//
//   <Fonts file="fonts.xml">
//       <Font name="FONT_text" tex="text.png" fnt="text.fnt" ttf="DejaVuSans.ttf"
//             size="20" marginw="-1" marginh="0" color="#FFFFFF" width="512"/>
//   </Fonts>
//
// The list gets each font's name, files, margins and the space width the
// baker measured, so the game lays text out as FreeType did.
#include <algorithm>
#include <cstdio>

#include "tools/bake/fonts/font_baker.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// Ends in a slash, so a bare file name can be appended to it as it stands.
const char kFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

// Packs a colour as 0xRRGGBB and drops its alpha. Color(1, 0.5, 0) gives 255, 128 and 0, so
// 0xFF8000.
uint32_t ToRgb(const Color& c)
{
    // Clamping comes before the cast, since a negative float turned into an unsigned integer is
    // undefined; adding 0.5 rounds to nearest.
    auto ch = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

// Apostrophes stay as they are, because MakeFonts puts its values between double quotes.
std::string XmlEscape(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

} // namespace

// The list comes first, then a picture and a table for each well-formed <Font>. MakeFonts relies
// on the list being outputs[0]. A faulty child is reported and passed over, so one run shows the
// faults of the others too.
std::vector<std::string> FontOutputs(const TiXmlElement* e, const std::string& folder, std::vector<std::string>* errors,
    const RecipeFile* file)
{
    std::vector<std::string> out;
    const char* list = e->Attribute("file");
    if (!list || !*list) {
        errors->push_back(file->Where(e) + ": <Fonts> needs the attribute \"file\"");
        return out;
    }
    out.push_back(JoinGameName(folder, list));
    for (const TiXmlElement* f = e->FirstChildElement(); f; f = f->NextSiblingElement()) {
        const char* tex = f->Attribute("tex");
        const char* fnt = f->Attribute("fnt");
        if (f->ValueStr() != "Font" || !tex || !fnt) {
            errors->push_back(file->Where(f) + ": <Fonts> holds only <Font> elements with \"tex\" and \"fnt\"");
            continue;
        }
        out.push_back(JoinGameName(folder, tex));
        out.push_back(JoinGameName(folder, fnt));
    }
    return out;
}

// Bakes the fonts one after another and gathers their list entries in memory. A font that fails
// does not stop the next, but the list is written only when all succeeded; pictures and tables
// already baked stay on disk.
bool MakeFonts(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs list(item.element, item.file, errors);
    list.Need("file");
    list.Bool("loose", false);
    if (!list.Finish())
        return false;
    std::string xml = "<!-- Made by the content baker from " + item.file->Name() + "; edit the recipe, not this file. -->\n";
    bool ok = true;
    for (const TiXmlElement* f = item.element->FirstChildElement(); f; f = f->NextSiblingElement()) {
        Attrs a(f, item.file, errors);
        std::string name = a.Need("name");
        std::string tex = a.Need("tex");
        std::string fnt = a.Need("fnt");
        std::string ttf = a.Need("ttf");
        FontBakeSpec spec;
        spec.pixelSize = a.Int("size", spec.pixelSize);
        spec.marginW = a.Int("marginw", spec.marginW);
        // The height margin goes only into the list; the baker is not told of it, unlike marginW.
        int marginH = a.Int("marginh", 0);
        spec.colour = ToRgb(a.Colour("color", Color(1, 1, 1)));
        spec.imageWidth = a.Int("width", spec.imageWidth);
        spec.padding = a.Int("padding", spec.padding);
        double scaleW = a.Num("scalew", 0);
        if (spec.pixelSize < 4 || spec.pixelSize > 256)
            a.Error("\"size\" must lie in 4..256");
        // The name is appended to kFontFolder, so a slash or a double dot, which could lead out of
        // that folder, is an error.
        if (ttf.find('/') != std::string::npos || ttf.find("..") != std::string::npos)
            a.Error("\"ttf\" names a file of " + std::string(kFontFolder));
        // Comes after the last attribute read and the range checks, so that it counts their errors
        // and knows every name in use.
        if (!a.Finish()) {
            ok = false;
            continue;
        }
        spec.ttfPath = kFontFolder + ttf;
        std::string png = ctx.OutputPath(JoinGameName(item.file->Folder(), tex));
        std::string table = ctx.OutputPath(JoinGameName(item.file->Folder(), fnt));
        std::string why;
        ::BakedFont result;
        if (!MakeParentFolders(png) || !BakeFont(spec, png, table, &why, &result)) {
            a.Error("cannot bake " + name + ": " + why);
            ok = false;
            continue;
        }
        // File names go in as the recipe spells them, without the folder that the disk paths above
        // were given.
        xml += "<font name=\"" + XmlEscape(name) + "\" tex=\"" + XmlEscape(tex) + "\" fnt=\"" + XmlEscape(fnt)
            + "\" marginw=\"" + std::to_string(spec.marginW) + "\" marginh=\"" + std::to_string(marginH)
            + "\" spacew=\"" + std::to_string(result.spaceWidth) + "\"";
        // Zero stands for no scale, and the attribute is then left out. %g keeps the number short:
        // 0.75 stays "0.75", where std::to_string would write "0.750000".
        if (scaleW > 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", scaleW);
            xml += std::string(" scalew=\"") + buf + "\"";
        }
        xml += "/>\n";
    }
    if (!ok)
        return false;
    if (!WriteFile(ctx.OutputPath(item.outputs[0]), xml.data(), xml.size())) {
        list.Error("cannot write " + item.outputs[0]);
        return false;
    }
    return true;
}

} // namespace bake
