// <Video>: a short clip whose frames are drawn in code, one scene function
// per look.
#include <algorithm>
#include <cmath>

#include "tools/bake/draw/paint.h"
#include "tools/bake/draw/text.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"
#include "tools/bake/video/video_writer.h"

namespace bake {

namespace {

constexpr float kPi = 3.14159265f;

struct SceneInput {
    float t;        // seconds since the start
    // Must be above zero, as scenes divide by it; MakeVideo checks this.
    float length;   // whole clip in seconds
    // Null when the recipe names no font; the caption is then not drawn.
    const PictureFont* font;
    std::string caption;
};

// Gems of the house palette drift and turn over a night sky with a title.
void SceneGems(Image& img, const SceneInput& in)
{
    float w = float(img.Width()), h = float(img.Height());
    FillShape(img, Shape::RoundRect(0, 0, w, h, 0),
        Gradient::Vertical(Rect{0, 0, w, h}, Color::FromHex(0x1f2a52), Color::FromHex(0x141a33)));
    // The places come from wrapping multiples of i, so they are the same in every frame without
    // stored state. At width 480 star 5 lands at 486.55 - 480 = 6.55. Heights wrap within the
    // upper 60 percent.
    for (int i = 0; i < 24; ++i) {
        // Stars that twinkle on fixed places.
        float sx = std::fmod(float(i) * 97.31f, w), sy = std::fmod(float(i) * 53.17f, h * 0.6f);
        // Swings between 0 and 1, with i shifting the phase so that the stars do not blink
        // together.
        float k = 0.5f + 0.5f * std::sin(in.t * 3.0f + float(i));
        GlowSpot(img, sx, sy, 3.0f + 2.0f * k, Color(1, 1, 0.9f, 0.5f * k));
    }
    // Colours and cuts are paired by index, and the loop below counts to six, so both tables need
    // at least six entries.
    static const uint32_t kColours[] = {0xd7263d, 0x1b998b, 0x2e86de, 0xf6c90e, 0x8e44ad, 0x3ec46d};
    static const GemCut kCuts[] = {GemCut::Round, GemCut::Hexagon, GemCut::Diamond, GemCut::Star, GemCut::Drop, GemCut::Square};
    float size = h * 0.2f;
    for (int i = 0; i < 6; ++i) {
        // One full turn per clip with the gems 60 degrees apart, so the motion at the end meets
        // the start.
        float phase = in.t / in.length * 2 * kPi + float(i) * 2 * kPi / 6;
        float cx = w * 0.5f + std::cos(phase) * w * 0.32f;
        float cy = h * 0.55f + std::sin(phase) * h * 0.18f;
        // Ranges from 0.6 to 1.0 of size, largest where cy is greatest. At height 272 that is
        // about 33 to 54.
        float s = size * (0.8f + 0.2f * std::sin(phase));
        Gem(img, kCuts[i], cx, cy, s, Color::FromHex(kColours[i]));
    }
    float pulse = 0.5f + 0.5f * std::sin(in.t * 2 * kPi / in.length * 2);
    GlowSpot(img, w * 0.5f, h * 0.5f, h * 0.5f, Color(1, 0.85f, 0.5f, 0.15f + 0.15f * pulse));
    // The shadow is drawn first, two pixels off, so the title covers it. Rounding down keeps both
    // on whole pixels.
    if (in.font && !in.caption.empty()) {
        float tw = in.font->TextWidth(in.caption, 1);
        in.font->Draw(img, std::floor((w - tw) / 2) + 2, std::floor(h * 0.12f) + 2, in.caption, Color(0, 0, 0, 0.6f), 1);
        in.font->Draw(img, std::floor((w - tw) / 2), std::floor(h * 0.12f), in.caption, Color::FromHex(0xe8b64c), 1);
    }
    // Fade in and out over half a second at the ends.
    float fade = std::min({1.0f, in.t / 0.5f, (in.length - in.t) / 0.5f});
    // Black is laid over everything, title included. At t = 0 it is opaque, at 0.25 s half so. A
    // clip shorter than one second never gets fully bright.
    if (fade < 1)
        FillShape(img, Shape::RoundRect(0, 0, w, h, 0), Gradient::Solid(Color(0, 0, 0, 1 - std::max(fade, 0.0f))));
}

struct Scene {
    const char* name;
    void (*draw)(Image& img, const SceneInput& in);
};

// A new look needs its drawing function and a row here; the name is what "scene" is matched
// against.
const Scene kScenes[] = {
    {"gems", SceneGems},
};

} // namespace

bool MakeVideo(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    a.Need("file");
    a.Bool("loose", false);
    int w = a.Int("w", 480), h = a.Int("h", 272), fps = a.Int("fps", 25);
    double seconds = a.Num("seconds", 5);
    int quality = a.Int("quality", 4);
    std::string sceneName = a.Text("scene", "gems");
    std::string fontName = a.Text("font");
    std::string caption = a.Text("caption");
    // The lowest bit is set in odd numbers, so 480 by 272 passes and 481 by 272 does not.
    if (w <= 0 || h <= 0 || w > 1920 || h > 1080 || (w & 1) || (h & 1))
        a.Error("needs an even size within 1920 by 1080");
    if (fps < 1 || fps > 60 || seconds <= 0 || seconds > 60)
        a.Error("needs 1..60 frames a second and 0..60 seconds");
    const Scene* scene = nullptr;
    for (const Scene& s : kScenes)
        if (sceneName == s.name)
            scene = &s;
    // The error makes Finish fail below, so the null scene is never called.
    if (!scene)
        a.Error("names no known scene: " + sceneName);
    const PictureFont* font = nullptr;
    if (!fontName.empty()) {
        // Works only once the fonts are made, which is why video runs in a later stage. A null
        // font is accepted only if no name was given.
        font = ctx.fonts ? ctx.fonts->Get(fontName) : nullptr;
        if (!font)
            a.Error("uses the font \"" + fontName + "\", which fonts\\fonts.xml does not make");
    }
    if (!a.Finish())
        return false;
    std::string path = ctx.OutputPath(item.outputs[0]);
    VideoWriter writer;
    if (!MakeParentFolders(path) || !writer.Open(path, w, h, fps, quality)) {
        errors->push_back(item.file->Where(item.element) + ": cannot write " + item.outputs[0]);
        return false;
    }
    // Rounded to the nearest frame: 6 s at 25 fps gives 150, and 0.5 s gives 13.
    int frames = int(std::lround(seconds * fps));
    bool ok = true;
    // Every frame starts from a fresh black image and depends on its time alone. The last of 150
    // frames shows 149 / 25 = 5.96 s. A failed write ends the loop.
    for (int i = 0; i < frames && ok; ++i) {
        Image img(w, h, Color(0, 0, 0, 1));
        scene->draw(img, SceneInput{float(i) / float(fps), float(seconds), font, caption});
        ok = writer.AddFrame(img);
    }
    // Close is called first so that it runs even after a failed frame, and its own failure counts
    // too.
    ok = writer.Close() && ok;
    if (!ok)
        errors->push_back(item.file->Where(item.element) + ": cannot write " + item.outputs[0]);
    return ok;
}

} // namespace bake
