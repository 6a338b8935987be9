// The match-3 scenes (see m3_scene_maker.h).
#include "tools/bake/match3/m3_scene_maker.h"

#include <algorithm>
#include <cmath>

#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/scene/scene_writer.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// One node whose sprite takes the given placement in every frame.
void AddAnimatedSprite(ScnScene& s, const char* texture, float w, float h, std::vector<double> opacity,
                       const std::vector<SceneMatrix>& placements)
{
    uint32_t m = ScnAddMaterial(s, texture, std::move(opacity));
    uint32_t mesh = ScnAddMesh(s, ScnSprite(w, h, m));
    ScnAddNode(s, mesh, placements);
}

// The hint's mouse along its arrow, frame by frame: the loop has two
// halves of 80 frames, the first dragging a piece left, the second right and
// so back to the start. In each half the button is
// held over frames 0 to 20 while the mouse drags one step; then it rests.
// The board draws the pressed scene outside frames 21 to 78 of a half and
// the plain one inside, so both scenes move alike and differ only in the
// button. Other loop lengths scale the halves.
double ArrowDrag(int frame, int frames)
{
    const double step = 30;
    double half = frames / 2.0;
    double u = std::fmod(double(frame), half) * 80.0 / half; // 0 .. 80
    double sign = frame < half ? -1.0 : 1.0;
    double a = std::min(1.0, u / 20);
    double p = a * a * (3 - 2 * a);
    return sign * (p * 2 - 1) * step / 2;
}

bool Build(const std::string& kind, int frames, ScnScene& s)
{
    s.frameCount = uint32_t(frames);
    s.mode = SCENE_MODE_ALL;
    std::vector<SceneMatrix> body, extra;
    for (int f = 0; f < frames; ++f) {
        double t = double(f) / frames; // 0 .. 1 over the loop
        double wave = std::sin(kTwoPi * t);
        if (kind == "bug_idle") {
            body.push_back(ScnPlacement(0, 0, float(0.03 * wave), float(1.0 + 0.03 * wave)));
        } else if (kind == "bug_idle2") {
            body.push_back(ScnPlacement(0, 0, float(0.25 * wave), 1.0f));
        } else if (kind == "bug_go") {
            body.push_back(ScnPlacement(float(2 * std::sin(2 * kTwoPi * t)), 0, float(0.12 * std::sin(2 * kTwoPi * t)), 1.0f));
        } else if (kind == "bug_fly") {
            body.push_back(ScnPlacement(0, float(-3 * wave), 0, 1.0f));
            // The wings beat four times a loop: a flat, then a wide spread.
            double beat = 0.5 + 0.5 * std::sin(4 * kTwoPi * t);
            SceneMatrix m = ScnPlacement(0, float(-3 * wave - 10), 0, 1.0f);
            m.m[0][0] *= float(0.6 + 0.6 * beat);
            extra.push_back(m);
        } else if (kind == "drop") {
            // Squashes a little as it sways.
            SceneMatrix m = ScnPlacement(0, float(2 * wave), 0, 1.0f);
            m.m[0][0] *= float(1.0 + 0.05 * wave);
            m.m[2][2] *= float(1.0 - 0.05 * wave);
            body.push_back(m);
        } else if (kind.rfind("arrow_", 0) == 0) {
            bool across = kind.rfind("arrow_lr", 0) == 0;
            // Across: left first; up and down: down first (a drop falls).
            double d = across ? ArrowDrag(f, frames) : -ArrowDrag(f, frames);
            // The board draws the scene well right of and below the item
            // it hints at (80 and 82 pixels past its corner): the arrow is
            // drawn back onto the edge between the two cells to swap.
            float ox = across ? -110.0f : -48.0f, oy = across ? -50.0f : -18.0f;
            extra.push_back(ScnPlacement(ox, oy, across ? 0.0f : 1.5707963f, 1.0f));
            body.push_back(across ? ScnPlacement(float(ox + d + 6), oy + 18, 0, 1.0f)
                                  : ScnPlacement(ox + 18, float(oy + d + 6), 0, 1.0f));
        } else {
            return false;
        }
    }
    std::vector<double> full = ScnRamp(1.0, 1.0, 1);
    if (kind.rfind("bug_", 0) == 0) {
        if (kind == "bug_fly")
            AddAnimatedSprite(s, "bug_wings.png", 120, 60, full, extra);
        AddAnimatedSprite(s, "bug_body.png", 110, 110, full, body);
    } else if (kind == "drop") {
        AddAnimatedSprite(s, "waterdrop_texture.png", 44, 52, full, body);
    } else {
        AddAnimatedSprite(s, "hint_arrow_two_way.png", 96, 32, full, extra);
        bool pressed = kind.find("_pressed") != std::string::npos;
        AddAnimatedSprite(s, pressed ? "hint_mouse_pressed.png" : "hint_mouse.png", 32, 44, full, body);
    }
    return true;
}

} // namespace

std::vector<std::string> M3SceneOutputs(const TiXmlElement* e, const std::string& folder)
{
    std::vector<std::string> out;
    if (const char* name = e->Attribute("file"))
        out.push_back(JoinGameName(folder, name));
    return out;
}

bool MakeM3Scene(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    std::string file = a.Need("file");
    std::string kind = a.Need("kind");
    int frames = a.Int("frames", 24);
    if (frames < 1 || frames > 240) {
        a.Error("frames must be 1..240");
        return false;
    }
    ScnScene s;
    if (!Build(kind, frames, s)) {
        a.Error("unknown kind \"" + kind + "\"");
        return false;
    }
    std::string why;
    if (!ScnValidate(s, &why)) {
        a.Error(file + ": " + why);
        return false;
    }
    std::vector<uint8_t> bytes = ScnEncode(s);
    if (!WriteFile(ctx.OutputPath(JoinGameName(item.file->Folder(), file)), bytes.data(), bytes.size())) {
        a.Error("cannot write " + file);
        return false;
    }
    return true;
}

} // namespace bake
