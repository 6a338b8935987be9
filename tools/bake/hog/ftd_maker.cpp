/*
 * The find-the-difference levels: one maker element writes "layouts.xml"
 * and, for every picture, its background (the picture without any
 * difference, shown on both halves) and one small picture per difference:
 * the pixels that the difference changes, cut out of the picture painted
 * with it, over a box a little larger than the change, so that a press on
 * or just beside it counts.
 *
 *   <Make maker="ftd_levels" file="layouts.xml">
 *     <Picture level="1" theme="garden"/>
 *   </Make>
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/bake/hog/hog_makers.h"
#include "tools/bake/hog/pen.h"
#include "tools/bake/hog/scenes.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// The picture of one half of the screen.
constexpr int kHalfW = 683, kHalfH = 690;
// A difference's box: the change grown by this much, and at least this big.
constexpr int kMargin = 8, kMinBox = 44;

struct PictureSpec {
    int level = 0;
    std::string theme;
};

std::string LevelName(int level, const std::string& file)
{
    return std::to_string(level) + "\\" + file;
}

// Differences count from 0 in code and from 1 in file names: k = 0 gives "diff1.png".
std::string DiffName(int k)
{
    return "diff" + std::to_string(k + 1) + ".png";
}

std::vector<std::string> Outputs(const TiXmlElement* e, const std::string& folder)
{
    std::vector<std::string> out;
    const char* file = e->Attribute("file");
    out.push_back(JoinGameName(folder, file ? file : "layouts.xml"));
    for (const TiXmlElement* s = e->FirstChildElement("Picture"); s; s = s->NextSiblingElement("Picture")) {
        int level = 0;
        s->QueryIntAttribute("level", &level);
        const char* theme = s->Attribute("theme");
        out.push_back(JoinGameName(folder, LevelName(level, "back.png")));
        for (int k = 0, n = hog::FtdDifferenceCount(theme ? theme : ""); k < n; ++k)
            out.push_back(JoinGameName(folder, LevelName(level, DiffName(k))));
    }
    return out;
}

// The tolerance lies between one and two 8-bit steps, so a channel off by 1/255 counts as equal
// and one off by 2/255 as changed.
bool Differs(const Color& a, const Color& b)
{
    const float e = 1.5f / 255;
    return std::fabs(a.r - b.r) > e || std::fabs(a.g - b.g) > e || std::fabs(a.b - b.b) > e
        || std::fabs(a.a - b.a) > e;
}

bool Write(const BakeContext& ctx, Attrs& a, const std::string& gameName, const Image& img)
{
    std::string path = ctx.OutputPath(gameName);
    if (!MakeParentFolders(path) || !WritePng(path, img)) {
        a.Error("cannot write " + gameName);
        return false;
    }
    return true;
}

// Works in two passes: it checks every child element first, then draws and writes. A mistake in
// the recipe therefore stops it before any file is touched, while a fault found during drawing is
// reported and the rest still gets made.
bool Make(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    a.Text("file", "layouts.xml");
    // The list is shared with the child Attrs and may already hold errors from elsewhere, so only
    // growth past this count means this element is at fault.
    size_t errorsBefore = a.Errors()->size();
    std::vector<PictureSpec> pictures;
    for (const TiXmlElement* s = a.Element()->FirstChildElement(); s; s = s->NextSiblingElement()) {
        Attrs sa(s, a.File(), a.Errors());
        if (s->ValueStr() != "Picture") {
            sa.Error("is not a <Picture>");
            continue;
        }
        PictureSpec spec;
        spec.level = sa.Int("level", 0);
        spec.theme = sa.Need("theme");
        if (spec.level < 1 || spec.level > 11)
            sa.Error("needs a level within 1..11");
        if (hog::FtdDifferenceCount(spec.theme) == 0)
            sa.Error("names the theme \"" + spec.theme + "\", which has no drawing");
        sa.Finish();
        pictures.push_back(spec);
    }
    if (a.Errors()->size() != errorsBefore)
        return false;

    const std::string folder = item.file->Folder();
    std::string xml = "<!-- Made by the baker from ftd.recipe: the pictures and where they differ. -->\n";
    char buf[512];
    bool ok = true;
    for (const PictureSpec& pic : pictures) {
        Image base(kHalfW, kHalfH, Color(0, 0, 0, 1));
        hog::DrawFtdScene(pic.theme, base, 0);
        // Write stands before ok so that it still runs after an earlier failure.
        ok = Write(ctx, a, JoinGameName(folder, LevelName(pic.level, "back.png")), base) && ok;
        std::snprintf(buf, sizeof buf, "<layout level=\"%d\" back=\"back.png\">\n", pic.level);
        xml += buf;
        std::vector<hog::PixelBox> boxes;
        for (int k = 0, n = hog::FtdDifferenceCount(pic.theme); k < n; ++k) {
            // Starts from the same opaque black as base, so pixels the scene leaves unpainted
            // compare equal.
            Image changed(kHalfW, kHalfH, Color(0, 0, 0, 1));
            // Bit k switches on that one difference alone; mask 0 above drew none.
            hog::DrawFtdScene(pic.theme, changed, 1u << k);
            // Collects the changed pixels as opaque ones, both for OpaqueBox and for cutting out
            // the patch below.
            Image mask(kHalfW, kHalfH);
            for (int y = 0; y < kHalfH; ++y)
                for (int x = 0; x < kHalfW; ++x)
                    if (Differs(base.At(x, y), changed.At(x, y)))
                        mask.At(x, y) = Color(1, 1, 1, 1);
            hog::PixelBox change = hog::OpaqueBox(mask);
            // Skipped entirely: no patch, no XML entry, and the result is false.
            if (change.w == 0) {
                a.Error(pic.theme + " difference " + std::to_string(k + 1) + " changes nothing");
                ok = false;
                continue;
            }
            // The box: the change with a margin, at least kMinBox square, inside the half.
            int x0 = change.x - kMargin, y0 = change.y - kMargin;
            int x1 = change.x + change.w + kMargin, y1 = change.y + change.h + kMargin;
            // A change at x = 100 that is 20 wide spans 92..128 with its margin, 36 pixels; the
            // missing 8 are split to give 88..132. An odd remainder goes to the right or bottom.
            if (x1 - x0 < kMinBox) {
                int grow = kMinBox - (x1 - x0);
                x0 -= grow / 2;
                x1 += grow - grow / 2;
            }
            if (y1 - y0 < kMinBox) {
                int grow = kMinBox - (y1 - y0);
                y0 -= grow / 2;
                y1 += grow - grow / 2;
            }
            // Clipping comes after growing, so a box at the edge can end up below kMinBox: a
            // change at x = 0, 20 wide, grows to -12..32 and is cut to 0..32.
            x0 = std::max(x0, 0);
            y0 = std::max(y0, 0);
            x1 = std::min(x1, kHalfW);
            y1 = std::min(y1, kHalfH);
            hog::PixelBox box{x0, y0, x1 - x0, y1 - y0};
            // A press in a shared area would belong to two differences. The comparisons are
            // strict, so boxes that only touch are accepted, such as 0..44 beside 44..88.
            for (const hog::PixelBox& other : boxes)
                if (box.x < other.x + other.w && other.x < box.x + box.w && box.y < other.y + other.h
                    && other.y < box.y + box.h) {
                    a.Error(pic.theme + " difference " + std::to_string(k + 1) + " overlaps another one");
                    ok = false;
                }
            // Added even after an overlap, so later differences are tested against this box too.
            boxes.push_back(box);
            // The changed pixels, and a pixel around them (the same as the
            // background there) so that no edge shows.
            Image patch(box.w, box.h);
            for (int y = 0; y < box.h; ++y)
                for (int x = 0; x < box.w; ++x) {
                    // Looks for a changed pixel in the 3 by 3 block around this one. The mask
                    // covers the whole half, so positions are shifted by the box's corner and
                    // checked against the half's size.
                    bool near = false;
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx) {
                            int mx = box.x + x + dx, my = box.y + y + dy;
                            near = mx >= 0 && my >= 0 && mx < kHalfW && my < kHalfH && mask.At(mx, my).a > 0;
                        }
                    // Pixels further away are left as the new patch has them, so the patch adds
                    // only the change and its thin rim.
                    if (near)
                        patch.At(x, y) = changed.At(box.x + x, box.y + y);
                }
            ok = Write(ctx, a, JoinGameName(folder, LevelName(pic.level, DiffName(k))), patch) && ok;
            // Both coordinate pairs hold the box's corner, which is where the patch was cut out
            // and lines up with the background.
            std::snprintf(buf, sizeof buf, "    <picture hidden=\"%s\" x=\"%d\" y=\"%d\" xh=\"%d\" yh=\"%d\"/>\n",
                DiffName(k).c_str(), box.x, box.y, box.x, box.y);
            xml += buf;
        }
        xml += "</layout>\n";
    }
    // Written last, once each picture has added its entries, and also when a difference failed;
    // the return value still reports that failure.
    std::string path = ctx.OutputPath(item.outputs[0]);
    if (!WriteFile(path, xml.data(), xml.size())) {
        a.Error("cannot write " + item.outputs[0]);
        return false;
    }
    return ok;
}

} // namespace

// Gives the file-local Outputs a name that other sources can link to.
std::vector<std::string> FtdLevelOutputs(const TiXmlElement* e, const std::string& folder)
{
    return Outputs(e, folder);
}

// The matching entry point for Make, which expects item.outputs to start with the layout file, as
// FtdLevelOutputs lists it.
bool MakeFtdLevels(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    return Make(a, item, ctx);
}

} // namespace bake
