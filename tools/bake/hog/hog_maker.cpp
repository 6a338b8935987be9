/*
 * The hidden-object levels: one maker element writes "layouts.xml" and,
 * for every scene, its background and the three pictures of each object
 * (hidden in the scene, shown open when found, and its panel picture with
 * its name), so that the places in the level file always match the
 * pictures.
 *
 *   <Make maker="hog_levels" file="layouts.xml" trasparency="0.6">
 *     <Scene level="1" theme="study" seed="7">
 *       <Object kind="key" label="Key" x="150" y="255" size="56" angle="-10" camo="0.3"/>
 *     </Scene>
 *   </Make>
 *
 * x, y: the object's centre in the scene; size: its box in pixels; angle:
 * degrees clockwise; camo: how far its colours lean towards the scene
 * around it (0 none, 1 all); shade: a brightness factor for dim corners.
 */
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bake/draw/text.h"
#include "tools/bake/hog/hog_makers.h"
#include "tools/bake/hog/objects.h"
#include "tools/bake/hog/pen.h"
#include "tools/bake/hog/scenes.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// The panel's slots in "dialogs\hog.xml": one per object, top to bottom.
constexpr int kSlotX = 1206, kSlotY = 94, kSlotStep = 60, kSlotW = 152, kSlotH = 56;
// The tenth slot starts at 94 + 9 * 60 = 634 and ends at 690, still within the height of 768.
// ReadScenes reports a scene with more objects.
constexpr int kMaxObjects = 10;
// The open picture's glow reaches this far beyond the object.
constexpr int kGlow = 8;

// kind picks the drawing and is also the base of the three file names, so within a level a kind
// can stand for one object only. The defaults here repeat those ReadScenes passes for absent
// attributes.
struct ObjectSpec {
    std::string kind, label;
    float x = 0, y = 0, size = 60, angle = 0, camo = 0.3f, shade = 1.0f;
};

// level is also the name of the folder that takes the scene's pictures, and seed goes to both
// paintings of the scene, the whole and its front.
struct SceneSpec {
    int level = 0;
    std::string theme;
    uint32_t seed = 1;
    std::vector<ObjectSpec> objects;
};

// Level 3 and "key.png" give "3\key.png". Outputs and Make both build their names here, which
// keeps the announced files and the written ones the same.
std::string LevelName(int level, const std::string& file)
{
    return std::to_string(level) + "\\" + file;
}

// Reads the scenes; errors go to a's list.
std::vector<SceneSpec> ReadScenes(Attrs& a)
{
    // An error does not end the reading, so one run can report several mistakes. A scene or object
    // with a bad value is still added to the list; one with the wrong element name is skipped.
    std::vector<SceneSpec> scenes;
    for (const TiXmlElement* s = a.Element()->FirstChildElement(); s; s = s->NextSiblingElement()) {
        Attrs sa(s, a.File(), a.Errors());
        if (s->ValueStr() != "Scene") {
            sa.Error("is not a <Scene>");
            continue;
        }
        SceneSpec scene;
        scene.level = sa.Int("level", 0);
        scene.theme = sa.Need("theme");
        scene.seed = uint32_t(sa.Int("seed", 1));
        // A missing level reads as 0 and is caught here as well.
        if (scene.level < 1 || scene.level > 10)
            sa.Error("needs a level within 1..10");
        for (const TiXmlElement* o = s->FirstChildElement(); o; o = o->NextSiblingElement()) {
            Attrs oa(o, a.File(), a.Errors());
            if (o->ValueStr() != "Object") {
                oa.Error("is not an <Object>");
                continue;
            }
            ObjectSpec spec;
            spec.kind = oa.Need("kind");
            spec.label = oa.Need("label");
            spec.x = oa.Float("x", 0);
            spec.y = oa.Float("y", 0);
            spec.size = oa.Float("size", 60);
            spec.angle = oa.Float("angle", 0);
            spec.camo = oa.Float("camo", 0.3f);
            spec.shade = oa.Float("shade", 1.0f);
            // Checked here because Make drops the result of DrawObject: without this, a misspelt
            // kind would give empty pictures and no message.
            bool known = false;
            for (const std::string& k : hog::ObjectKinds())
                known = known || k == spec.kind;
            if (!known)
                oa.Error("names the kind \"" + spec.kind + "\", which has no drawing");
            if (spec.size < 16 || spec.size > 300)
                oa.Error("needs a size within 16..300");
            oa.Finish();
            scene.objects.push_back(spec);
        }
        if (scene.objects.size() > size_t(kMaxObjects))
            sa.Error("has more objects than the panel has slots");
        sa.Finish();
        scenes.push_back(scene);
    }
    return scenes;
}

std::vector<std::string> Outputs(const TiXmlElement* e, const std::string& folder)
{
    // The layout file must come first, since Make writes its text to item.outputs[0]. A scene then
    // adds its background and three pictures per object, so two scenes of ten objects make 1 + 2 *
    // 31 = 63 names. Absent attributes get stand-by values without a message; ReadScenes reports
    // them.
    std::vector<std::string> out;
    const char* file = e->Attribute("file");
    out.push_back(JoinGameName(folder, file ? file : "layouts.xml"));
    for (const TiXmlElement* s = e->FirstChildElement("Scene"); s; s = s->NextSiblingElement("Scene")) {
        int level = 0;
        s->QueryIntAttribute("level", &level);
        out.push_back(JoinGameName(folder, LevelName(level, "back.jpg")));
        for (const TiXmlElement* o = s->FirstChildElement("Object"); o; o = o->NextSiblingElement("Object")) {
            const char* kind = o->Attribute("kind");
            std::string k = kind ? kind : "object";
            for (const char* suffix : {".png", "_open.png", "_icon.png"})
                out.push_back(JoinGameName(folder, LevelName(level, k + suffix)));
        }
    }
    return out;
}

// A soft halo of the colour around the picture's opaque part, radius r.
void Halo(Image& img, const Image& shape, int ox, int oy, float r, const Color& c)
{
    // Samples a grid instead of every pixel in reach: for r = 8 the step is 2, which gives 9 by 9
    // samples per pixel. The lower limit of 1 keeps the loops moving when r is below 4.
    int step = std::max(1, int(r) / 4);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            float best = 0;
            for (int dy = -int(r); dy <= int(r); dy += step)
                for (int dx = -int(r); dx <= int(r); dx += step) {
                    // ox and oy say where the shape's corner lies in img. Samples beyond the shape
                    // count as clear, which lets the halo run past its edge.
                    int sx = x - ox + dx, sy = y - oy + dy;
                    if (sx < 0 || sy < 0 || sx >= shape.Width() || sy >= shape.Height())
                        continue;
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    if (d <= r)
                        best = std::max(best, shape.At(sx, sy).a * (1.0f - d / r));
                }
            // Squaring makes the glow fade faster outwards: 4 pixels from an opaque pixel, with r
            // = 8, best is 0.5 and the strength 0.25.
            if (best > 0)
                img.Blend(x, y, c, best * best);
        }
}

// The parent folders are made first, and the picture is not tried if that fails. A failure is
// added to a's errors and returned, and leaves it to the caller whether to go on.
bool Write(const BakeContext& ctx, Attrs& a, const std::string& gameName, const Image& img, bool jpeg)
{
    std::string path = ctx.OutputPath(gameName);
    if (!MakeParentFolders(path) || !(jpeg ? WriteJpeg(path, img, 90) : WritePng(path, img))) {
        a.Error("cannot write " + gameName);
        return false;
    }
    return true;
}

bool Make(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    // The value is dropped, as the path used below is item.outputs[0], which Outputs builds from
    // the same attribute and the same default.
    a.Text("file", "layouts.xml");
    float transparency = a.Float("trasparency", 0.6f);
    std::vector<SceneSpec> scenes = ReadScenes(a);
    const PictureFont* font = ctx.fonts ? ctx.fonts->Get("FONT_text") : nullptr;
    // The labels need this font, so its absence ends the work before a single file is written.
    if (!font) {
        a.Error("needs the font FONT_text of fonts\\fonts.xml");
        return false;
    }
    const std::string folder = item.file->Folder();
    char buf[512];
    std::snprintf(buf, sizeof buf, "<hint trasparency=\"%.2f\"/>\n", double(transparency));
    std::string xml = "<!-- Made by the baker from hog.recipe: the scenes and where their objects lie. -->\n";
    xml += buf;
    bool ok = true;
    for (const SceneSpec& scene : scenes) {
        Image back(1366, 768, Color(0, 0, 0, 1));
        if (!hog::DrawHogScene(scene.theme, back, scene.seed)) {
            a.Error("names the theme \"" + scene.theme + "\", which has no drawing");
            return false;
        }
        // Write stands to the left of && so that it runs even after an earlier failure; ok only
        // remembers that something went wrong.
        ok = Write(ctx, a, JoinGameName(folder, LevelName(scene.level, "back.jpg")), back, true) && ok;
        // What stands in front of the hiding places covers the hidden pictures.
        Image front(back.Width(), back.Height());
        // The same theme and seed as for back, so that the front parts lie exactly where the
        // background shows them. This image starts out clear, and its alpha serves below as the
        // mask.
        hog::DrawHogScene(scene.theme, front, scene.seed, true);
        std::snprintf(buf, sizeof buf, "<layout level=\"%d\" back=\"back.jpg\">\n", scene.level);
        xml += buf;
        int slot = 0;
        for (const ObjectSpec& o : scene.objects) {
            // The object upright, then turned, then cut to what it covers.
            int pad = int(o.size * 0.1f) + 4;
            // The padding leaves room for outlines that cross the edge of the object's box. A size
            // of 56 gives a pad of 5 + 4 = 9 and an image 74 pixels square.
            Image upright(int(o.size) + 2 * pad, int(o.size) + 2 * pad);
            hog::Pen pen(upright, float(pad), float(pad), o.size);
            hog::DrawObject(o.kind, pen);
            Image turned = o.angle != 0 ? hog::Rotated(upright, o.angle) : upright;
            hog::PixelBox box = hog::OpaqueBox(turned);
            // Measured from the middle of the turned image, whose size may differ from the upright
            // one, so x and y stay the object's centre at whatever angle. With x = 150 and a width
            // of 74, ox is 113.
            int ox = int(std::lround(o.x - float(turned.Width()) / 2));
            int oy = int(std::lround(o.y - float(turned.Height()) / 2));
            // Cropping moves the corner by the offset of the opaque box, so that offset is added
            // to keep the object in its place.
            int xh = ox + box.x, yh = oy + box.y;
            Image open = hog::Crop(turned, box.x, box.y, box.w, box.h);

            Image hidden = open;
            // hidden is a copy, so leaning its colours towards the background leaves open in full
            // colour for the found picture.
            hog::Tint(hidden, hog::Average(back, xh, yh, box.w, box.h), o.camo);
            for (int y = 0; y < hidden.Height(); ++y)
                for (int x = 0; x < hidden.Width(); ++x) {
                    Color& c = hidden.At(x, y);
                    int sx = xh + x, sy = yh + y;
                    // Pixels outside the scene count as uncovered. A cover of 1 clears the hidden
                    // pixel, and 0.25 leaves three quarters of its alpha; shade changes the
                    // brightness alone.
                    float cover = sx >= 0 && sy >= 0 && sx < front.Width() && sy < front.Height() ? front.At(sx, sy).a : 0;
                    c = Color(c.r * o.shade, c.g * o.shade, c.b * o.shade, c.a * (1.0f - cover));
                }

            Image shown(box.w + 2 * kGlow, box.h + 2 * kGlow);
            // The halo is also strongest right under the object, so it has to go first and be
            // covered by the object drawn next.
            Halo(shown, open, kGlow, kGlow, float(kGlow), Color(1.0f, 0.92f, 0.55f, 0.9f));
            shown.Draw(open, kGlow, kGlow);

            Image icon(kSlotW, kSlotH);
            // The drawing takes a square of 48 at the left of the slot, 4 in from its edges; the
            // label gets the rest.
            hog::Pen iconPen(icon, 4, 4, float(kSlotH) - 8);
            hog::DrawObject(o.kind, iconPen);
            float scale = 1.0f;
            // The label has 152 - 56 - 4 = 92 pixels. One 115 wide is scaled by 0.8 to fit, while
            // a shorter one keeps scale 1 and is centred.
            float textW = font->TextWidth(o.label, scale);
            float room = float(kSlotW) - float(kSlotH) - 4;
            if (textW > room)
                scale = room / textW;
            float tx = float(kSlotH) + 2 + (room - font->TextWidth(o.label, scale)) / 2;
            float ty = (float(kSlotH) - font->LineHeight(scale)) / 2;
            font->Draw(icon, std::floor(tx), std::floor(ty), o.label, Color(0.24f, 0.14f, 0.06f), scale);

            ok = Write(ctx, a, JoinGameName(folder, LevelName(scene.level, o.kind + ".png")), hidden, false) && ok;
            ok = Write(ctx, a, JoinGameName(folder, LevelName(scene.level, o.kind + "_open.png")), shown, false) && ok;
            ok = Write(ctx, a, JoinGameName(folder, LevelName(scene.level, o.kind + "_icon.png")), icon, false) && ok;
            // x and y belong to the open picture, which is larger by the glow and so starts kGlow
            // further up and left than the hidden one at xh, yh. hx and hy are the panel slot: the
            // third object gets y = 94 + 2 * 60 = 214.
            std::snprintf(buf, sizeof buf,
                "    <picture hidden=\"%s.png\" open=\"%s_open.png\" hint_on=\"%s_icon.png\" x=\"%d\" y=\"%d\" "
                "xh=\"%d\" yh=\"%d\" hx=\"%d\" hy=\"%d\"/>\n",
                o.kind.c_str(), o.kind.c_str(), o.kind.c_str(), xh - kGlow, yh - kGlow, xh, yh, kSlotX,
                kSlotY + slot * kSlotStep);
            xml += buf;
            ++slot;
        }
        xml += "</layout>\n";
    }
    std::string path = ctx.OutputPath(item.outputs[0]);
    if (!WriteFile(path, xml.data(), xml.size())) {
        a.Error("cannot write " + item.outputs[0]);
        return false;
    }
    return ok;
}

} // namespace

// The names must match what MakeHogLevels writes, with the layout file in front.
std::vector<std::string> HogLevelOutputs(const TiXmlElement* e, const std::string& folder)
{
    return Outputs(e, folder);
}

bool MakeHogLevels(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    return Make(a, item, ctx);
}

} // namespace bake
