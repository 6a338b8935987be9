// <Atlas>: pictures packed into one atlas with its texture-pack definition.
//
//   <Atlas file="pieces.png" def="pieces.xml" max="2048" padding="2">
//       <Picture name="graph\m3\red.png" w="64" h="64"> drawing steps </Picture>
//       <Region name="graph\m3\frame.png" file="graph\m3\frame_src.png"/>
//   </Atlas>
//
// A <Picture> child is drawn as a <Picture> recipe is; a <Region> takes a
// picture baked before. Each becomes a region under its name, which is what
// the game asks the resource cache for.
#include "tools/bake/atlas/atlas_maker.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

BakeImage ToBakeImage(const Image& img)
{
    BakeImage out(img.Width(), img.Height());
    std::vector<uint8_t> rgba = img.ToRgba8();
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = (uint32_t(rgba[i * 4 + 3]) << 24) | (uint32_t(rgba[i * 4]) << 16) | (uint32_t(rgba[i * 4 + 1]) << 8)
            | uint32_t(rgba[i * 4 + 2]);
    return out;
}

} // namespace

bool MakeAtlasItem(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    a.Need("file");
    a.Need("def");
    a.Bool("loose", false);
    AtlasSpec spec;
    spec.atlasName = item.outputs[0];
    spec.maxWidth = a.Int("max", spec.maxWidth);
    spec.maxHeight = spec.maxWidth;
    spec.padding = a.Int("padding", spec.padding);
    if (!a.Finish())
        return false;
    std::vector<AtlasPicture> pictures;
    bool ok = true;
    for (const TiXmlElement* c = item.element->FirstChildElement(); c; c = c->NextSiblingElement()) {
        Attrs p(c, item.file, errors);
        std::string name = GameName(p.Need("name"));
        Image img;
        if (c->ValueStr() == "Picture") {
            int w = p.Int("w", 0), h = p.Int("h", 0);
            if (w <= 0 || h <= 0 || w > 2048 || h > 2048)
                p.Error("needs a size \"w\" by \"h\" within 1..2048");
            if (!p.Finish()) {
                ok = false;
                continue;
            }
            img = Image(w, h);
            if (!DrawPictureSteps(c, img, item, ctx, errors)) {
                ok = false;
                continue;
            }
        } else if (c->ValueStr() == "Region") {
            std::string file = GameName(p.Need("file"));
            if (!p.Finish()) {
                ok = false;
                continue;
            }
            if (!ReadPng(ctx.OutputPath(file), &img)) {
                p.Error("takes " + file + ", which is not a baked PNG picture");
                ok = false;
                continue;
            }
        } else {
            p.Error("is neither <Picture> nor <Region>");
            ok = false;
            continue;
        }
        pictures.push_back(AtlasPicture{name, ToBakeImage(img)});
    }
    if (!ok)
        return false;
    std::string png = ctx.OutputPath(item.outputs[0]);
    std::string why;
    if (!MakeParentFolders(png) || !MakeAtlas(pictures, spec, png, ctx.OutputPath(item.outputs[1]), &why)) {
        a.Error("cannot make the atlas: " + why);
        return false;
    }
    return true;
}

} // namespace bake
