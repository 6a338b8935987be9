// <Picture>: a PNG or JPEG drawn with the drawing kit, one child element per
// drawing step, in order.
#include <cmath>

#include "tools/bake/draw/paint.h"
#include "tools/bake/draw/text.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

// The shift that surrounding <Repeat> steps add to positions. It is handed down by value, so a
// step cannot disturb its siblings.
struct Offset {
    float x = 0, y = 0;
};

// What the steps of one picture share. It owns nothing: the references must outlive it, which
// holds because it exists only during DrawPictureSteps.
struct PictureJob {
    Image& img;
    const BakeContext& ctx;
    const RecipeItem& item;
    std::vector<std::string>* errors;
};

// Without attributes the box covers the whole picture. The offset moves it but does not shrink it:
// in a 200 by 100 picture, an offset of 50,0 gives the box 50,0,200,100.
Rect ReadRect(Attrs& a, const Image& img, Offset o)
{
    Rect r{a.Float("x", 0), a.Float("y", 0), a.Float("w", float(img.Width())), a.Float("h", float(img.Height()))};
    r.x += o.x;
    r.y += o.y;
    return r;
}

// The paint of a shape: one colour, or two with a gradient over the box.
Gradient ReadPaint(Attrs& a, const char* first, const char* second, const Rect& box, const Color& def)
{
    Color c0 = a.Colour(first, def);
    if (!a.Has(second)) {
        // The value has no effect with a single colour; reading it marks the name as known, so
        // Finish does not reject it.
        a.Text("gradient");
        return Gradient::Solid(c0);
    }
    Color c1 = a.Colour(second, c0);
    std::string g = a.Choice("gradient", {"vertical", "horizontal", "radial"}, "vertical");
    if (g == "horizontal")
        return Gradient::Linear(Point{box.x, box.y}, Point{box.x + box.w, box.y}, c0, c1);
    if (g == "radial") {
        // Half the longer side: a box of 100 by 40 gets a radius of 50, reaching its left and
        // right edges.
        float r = std::max(box.w, box.h) * 0.5f;
        return Gradient::Radial(Point{box.x + box.w * 0.5f, box.y + box.h * 0.5f}, r, c0, c1);
    }
    return Gradient::Vertical(box, c0, c1);
}

// Reads only the attributes of the chosen kind, so one that belongs to another kind, such as "rx"
// on a circle, is later reported by Finish as unknown. The offset goes to positions, never to
// sizes.
Shape ReadShape(Attrs& a, Offset o)
{
    std::string kind = a.Choice("kind", {"roundrect", "circle", "ellipse", "polygon", "ngon", "star", "drop", "heart"}, "roundrect");
    Shape s;
    if (kind == "roundrect") {
        s = Shape::RoundRect(a.Float("x", 0) + o.x, a.Float("y", 0) + o.y, a.Float("w", 0), a.Float("h", 0), a.Float("r", 0));
    } else if (kind == "circle") {
        s = Shape::Circle(a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("r", 0));
    } else if (kind == "ellipse") {
        s = Shape::Ellipse(a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("rx", 0), a.Float("ry", 0));
    } else if (kind == "polygon") {
        std::vector<float> v = a.Numbers("points");
        if (v.size() % 2 || v.size() < 6)
            a.Error("\"points\" needs at least three x,y pairs");
        std::vector<Point> pts;
        // The bound on i + 1 leaves out a trailing odd number instead of reading past the end; the
        // error is already recorded by then.
        for (size_t i = 0; i + 1 < v.size(); i += 2)
            pts.push_back(Point{v[i] + o.x, v[i + 1] + o.y});
        s = Shape::Polygon(pts);
    } else if (kind == "ngon") {
        s = Shape::RegularPolygon(a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("r", 0), a.Int("n", 6), a.Float("rotation", 0));
    } else if (kind == "star") {
        s = Shape::Star(a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("r", 0), a.Float("r2", 0), a.Int("n", 5), a.Float("rotation", 0));
    } else if (kind == "drop") {
        s = Shape::Drop(a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("size", 0));
    } else {
        s = Shape::Heart(a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("size", 0));
    }
    float grow = a.Float("grow", 0);
    if (grow != 0)
        s = s.Grown(grow);
    // Tested after the growing, so it judges the outline that will really be drawn.
    if (s.IsEmpty())
        a.Error("draws an empty shape");
    return s;
}

// Reads all its attributes first and paints afterwards, in a fixed order from the back to the
// front.
bool DrawShape(Attrs& a, Image& img, Offset o)
{
    Shape s = ReadShape(a, o);
    // These are the bounds after "grow", so a gradient spans the grown shape.
    Rect box = s.Bounds();
    Gradient paint = ReadPaint(a, "fill", "fill2", box, Color(1, 1, 1));
    bool fill = a.Bool("filled", true);
    BlendMode mode = a.Choice("blend", {"over", "add"}, "over") == "add" ? BlendMode::Add : BlendMode::Over;
    float glow = a.Float("glow", 0);
    Color glowColour = a.Colour("glowColor", Color(1, 0.9f, 0.6f, 0.6f));
    float shadow = a.Float("shadow", 0);
    // Half the "shadow" value by default: shadow="8" without "shadowY" gives 4.
    float sx = a.Float("shadowX", 0), sy = a.Float("shadowY", shadow * 0.5f);
    Color shadowColour = a.Colour("shadowColor", Color(0, 0, 0, 0.45f));
    float bevel = a.Float("bevel", 0);
    float bevelStrength = a.Float("bevelStrength", 0.4f);
    float gloss = a.Float("gloss", 0);
    float border = a.Float("border", 0);
    Color borderColour = a.Colour("borderColor", Color(0, 0, 0));
    // Leaving any earlier would skip attribute reads, and Finish would then call those attributes
    // unknown on top of the real error.
    if (s.IsEmpty())
        return false;
    // Glow and shadow go first so that the fill covers them within the shape. With filled="0" they
    // are still drawn, as are bevel, gloss and border.
    if (glow > 0)
        OuterGlow(img, s, glow, glowColour);
    if (shadow > 0)
        DropShadow(img, s, sx, sy, shadow, shadowColour);
    if (fill)
        FillShape(img, s, paint, mode);
    // Bevel and gloss use the shape drawn in by the border's width, so they follow the inner edge
    // of the border and not the outer one.
    if (bevel > 0)
        Bevel(img, s.Grown(-border), bevel, bevelStrength);
    if (gloss > 0)
        Gloss(img, s.Grown(-border), gloss);
    if (border > 0)
        StrokeShape(img, s, border, Gradient::Solid(borderColour));
    return true;
}

// The place of a word in kCuts is cast straight to GemCut, so the list must keep the order of that
// enum: "hexagon" is at index 3 and becomes GemCut(3). Choice hands back a listed word even after
// an error, so the loop finds a match.
GemCut ReadCut(Attrs& a)
{
    static const std::vector<std::string> kCuts = {"round", "square", "diamond", "hexagon", "triangle", "star", "drop", "heart", "octagon"};
    std::string c = a.Choice("cut", kCuts, "round");
    for (size_t i = 0; i < kCuts.size(); ++i)
        if (c == kCuts[i])
            return GemCut(int(i));
    return GemCut::Round;
}

// Draws glow, shadow and text in that order, each over the one before. The font must be one the
// context knows.
bool DrawText(Attrs& a, PictureJob& job, Offset o)
{
    std::string fontName = a.Need("font");
    std::string text = a.Need("text");
    float x = a.Float("x", 0) + o.x, y = a.Float("y", 0) + o.y;
    Color c = a.Colour("color", Color(1, 1, 1));
    float scale = a.Float("scale", 1);
    std::string align = a.Choice("align", {"left", "center", "right"}, "left");
    float shadow = a.Float("shadow", 0);
    Color shadowColour = a.Colour("shadowColor", Color(0, 0, 0, 0.6f));
    float glow = a.Float("glow", 0);
    Color glowColour = a.Colour("glowColor", Color(1, 0.85f, 0.5f, 0.5f));
    // Need has already recorded the error for whichever is empty.
    if (fontName.empty() || text.empty())
        return false;
    // A context without fonts ends in the same error as an unknown font name.
    const PictureFont* font = job.ctx.fonts ? job.ctx.fonts->Get(fontName) : nullptr;
    if (!font) {
        a.Error("uses the font \"" + fontName + "\", which fonts\\fonts.xml does not make");
        return false;
    }
    // The given x is the left edge, the middle or the right edge of the text. With x at 200 and a
    // width of 50, "center" starts at 175 and "right" at 150.
    float w = font->TextWidth(text, scale);
    if (align == "center")
        x -= w * 0.5f;
    else if (align == "right")
        x -= w;
    // Rounded down after the alignment, since half a width may leave a fraction; the text then
    // starts on a whole pixel.
    x = std::floor(x);
    y = std::floor(y);
    if (glow > 0) {
        // The glow is the text itself drawn into a layer, spread and added.
        Image layer(job.img.Width(), job.img.Height());
        // Opaque white, because only the layer's alpha is read below; the glow's colour comes in
        // when the result is added.
        font->Draw(layer, x, y, text, Color(1, 1, 1), scale);
        int r = int(std::ceil(glow));
        // Only the text's box widened by the glow radius is visited, clipped to the picture, as
        // pixels further out cannot be reached.
        int x0 = std::max(0, int(x) - r), x1 = std::min(job.img.Width(), int(x + w) + r + 1);
        int y0 = std::max(0, int(y) - r), y1 = std::min(job.img.Height(), int(y + font->LineHeight(scale)) + r + 1);
        for (int py = y0; py < y1; ++py)
            for (int px = x0; px < x1; ++px) {
                float best = 0;
                // Samples are spaced a quarter of the radius apart, at least 1. A radius of 8
                // steps by 2 and takes 9 by 9 samples instead of 17 by 17.
                for (int dy = -r; dy <= r; dy += std::max(1, r / 4))
                    for (int dx = -r; dx <= r; dx += std::max(1, r / 4)) {
                        int qx = px + dx, qy = py + dy;
                        if (qx < 0 || qy < 0 || qx >= layer.Width() || qy >= layer.Height())
                            continue;
                        float d = std::sqrt(float(dx * dx + dy * dy));
                        if (d > glow)
                            continue;
                        // The strongest sample wins, instead of a sum, so dense strokes do not
                        // pile up. Strength falls evenly with distance: a solid text pixel 4 away
                        // under a glow of 8 counts half.
                        best = std::max(best, layer.At(qx, qy).a * (1.0f - d / glow));
                    }
                if (best > 0)
                    job.img.Add(px, py, glowColour, best);
            }
    }
    // One value serves both directions, so the shadow falls along the diagonal.
    if (shadow > 0)
        font->Draw(job.img, x + shadow, y + shadow, text, shadowColour, scale);
    font->Draw(job.img, x, y, text, c, scale);
    return true;
}

// Draws a picture from the output folders, so that picture must be baked before this one; Load
// gives pictures with such a step a later stage for this reason.
bool DrawImage(Attrs& a, PictureJob& job, Offset o)
{
    std::string name = GameName(a.Need("file"));
    float x = a.Float("x", 0) + o.x, y = a.Float("y", 0) + o.y;
    float opacity = a.Float("opacity", 1);
    if (name.empty())
        return false;
    Image src;
    std::string path = job.ctx.OutputPath(name);
    // Only the ending .jpg selects the JPEG reader; any other name is read as PNG.
    bool jpeg = Lower(name).size() > 4 && Lower(name).substr(name.size() - 4) == ".jpg";
    if (!(jpeg ? ReadJpeg(path, &src) : ReadPng(path, &src))) {
        a.Error("draws " + name + ", which is not a baked picture");
        return false;
    }
    job.img.Draw(src, int(std::lround(x)), int(std::lround(y)), opacity);
    return true;
}

// Declared ahead because RunStep and RunSteps call each other: a <Repeat> holds steps of its own.
bool RunSteps(const TiXmlElement* parent, PictureJob& job, Offset o);

// Reads and paints in one go, with defaults in place of bad values. A faulty step may therefore
// still have painted; what counts is the false it returns, which keeps the picture from being
// written.
bool RunStep(const TiXmlElement* e, PictureJob& job, Offset o)
{
    Attrs a(e, job.item.file, job.errors);
    const std::string& k = e->ValueStr();
    Image& img = job.img;
    bool ok = true;
    if (k == "Fill") {
        Rect r = ReadRect(a, img, o);
        Gradient g = ReadPaint(a, "color", "color2", r, Color(0, 0, 0));
        FillShape(img, Shape::RoundRect(r.x, r.y, r.w, r.h, a.Float("r", 0)), g);
    } else if (k == "Noise") {
        Rect r = ReadRect(a, img, o);
        NoiseFill(img, r, a.Colour("color", Color(0, 0, 0)), a.Colour("color2", Color(1, 1, 1)), a.Float("scale", 32),
            a.Int("octaves", 4), uint32_t(a.Int("seed", 1)), a.Float("period", 0));
    } else if (k == "Grain") {
        // Grain and Vignette take no offset: they work on the whole picture, and inside a <Repeat>
        // they do so once per round.
        Grain(img, a.Float("amount", 0.05f), a.Float("scale", 2), uint32_t(a.Int("seed", 1)));
    } else if (k == "Vignette") {
        Vignette(img, a.Float("strength", 0.5f));
    } else if (k == "Shape") {
        ok = DrawShape(a, img, o);
    } else if (k == "Panel") {
        Rect r = ReadRect(a, img, o);
        // The style's own values serve as defaults, so a panel without attributes looks as
        // PanelStyle defines it.
        PanelStyle st;
        st.radius = a.Float("r", st.radius);
        st.top = a.Colour("top", st.top);
        st.bottom = a.Colour("bottom", st.bottom);
        st.border = a.Float("border", st.border);
        st.borderColor = a.Colour("borderColor", st.borderColor);
        st.shadow = a.Float("shadow", st.shadow);
        st.shadowOffset = Point{a.Float("shadowX", st.shadowOffset.x), a.Float("shadowY", st.shadowOffset.y)};
        st.shadowColor = a.Colour("shadowColor", st.shadowColor);
        st.bevel = a.Float("bevel", st.bevel);
        st.bevelStrength = a.Float("bevelStrength", st.bevelStrength);
        Panel(img, r, st);
    } else if (k == "Gem") {
        GemCut cut = ReadCut(a);
        Gem(img, cut, a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("size", 0), a.Colour("color", Color(1, 0, 0)));
    } else if (k == "Tile") {
        Rect r = ReadRect(a, img, o);
        // The corner radius defaults to 15 percent of the width: 6 for a tile 40 wide.
        Tile(img, r, a.Colour("color", Color(0.5f, 0.5f, 0.5f)), a.Float("r", r.w * 0.15f));
    } else if (k == "Glow") {
        GlowSpot(img, a.Float("cx", 0) + o.x, a.Float("cy", 0) + o.y, a.Float("r", 0), a.Colour("color", Color(1, 1, 1, 0.5f)));
    } else if (k == "Stars") {
        Rect r = ReadRect(a, img, o);
        Starfield(img, r, a.Int("count", 100), a.Float("size", 3), a.Colour("color", Color(1, 1, 0.95f)), uint32_t(a.Int("seed", 1)));
    } else if (k == "Text") {
        ok = DrawText(a, job, o);
    } else if (k == "Image") {
        ok = DrawImage(a, job, o);
    } else if (k == "Repeat") {
        // The first round is not shifted: count="3" dx="10" draws at 0, 10 and 20. Shifts of
        // nested repeats add up, since each starts from the offset it was given.
        int count = a.Int("count", 1);
        float dx = a.Float("dx", 0), dy = a.Float("dy", 0);
        if (count < 0 || count > 10000)
            a.Error("\"count\" must lie in 0..10000");
        // The second test bounds the work when the count is over the limit, which by then is
        // already an error. RunSteps stands before ok, so later rounds still run after a failure.
        for (int i = 0; i < count && i <= 10000; ++i)
            ok = RunSteps(e, job, Offset{o.x + dx * float(i), o.y + dy * float(i)}) && ok;
    } else {
        a.Error("is not a drawing step");
        return false;
    }
    // Finish comes first in the expression, so unknown attributes are reported even when the
    // drawing failed.
    return a.Finish() && ok;
}

// Goes on after a failed step so that one run gathers the errors of all of them. An element
// without steps succeeds and leaves the picture untouched.
bool RunSteps(const TiXmlElement* parent, PictureJob& job, Offset o)
{
    bool ok = true;
    for (const TiXmlElement* c = parent->FirstChildElement(); c; c = c->NextSiblingElement())
        ok = RunStep(c, job, o) && ok;
    return ok;
}

} // namespace

// Searches nested elements too, since an <Image> may sit inside a <Repeat>. Load uses the answer
// to choose the stage.
bool PictureUsesPictures(const TiXmlElement* e)
{
    for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        if (c->ValueStr() == "Image" || PictureUsesPictures(c))
            return true;
    return false;
}

// Shared by <Picture> recipes and the <Picture> children of an atlas. The caller creates the image
// at its final size, and the steps draw into it from a zero offset.
bool DrawPictureSteps(const TiXmlElement* e, Image& img, const RecipeItem& item, const BakeContext& ctx,
    std::vector<std::string>* errors)
{
    PictureJob job{img, ctx, item, errors};
    return RunSteps(e, job, Offset{});
}

// Checks the attributes, draws in memory and only then touches the disk, so a failed step leaves
// an earlier output as it was.
bool MakePicture(const RecipeItem& item, const BakeContext& ctx, std::vector<std::string>* errors)
{
    Attrs a(item.element, item.file, errors);
    a.Need("file");
    int w = a.Int("w", 0), h = a.Int("h", 0);
    // Load has already acted on this one; the read here marks it as known and rejects a wrong
    // word.
    a.Bool("loose", false);
    const std::string& out = item.outputs[0];
    std::string lower = Lower(out);
    bool jpeg = lower.size() > 4 && lower.substr(lower.size() - 4) == ".jpg";
    bool png = lower.size() > 4 && lower.substr(lower.size() - 4) == ".png";
    // Read only for a JPEG, so "quality" on a PNG is reported as an unknown attribute.
    int quality = jpeg ? a.Int("quality", 88) : 0;
    if (!jpeg && !png)
        a.Error("makes a picture whose name ends neither in .png nor in .jpg");
    // The defaults of 0 make a missing size fail here as well.
    if (w <= 0 || h <= 0 || w > 4096 || h > 4096)
        a.Error("needs a size \"w\" by \"h\" within 1..4096");
    if (!a.Finish())
        return false;
    Image img(w, h);
    if (!DrawPictureSteps(item.element, img, item, ctx, errors))
        return false;
    std::string path = ctx.OutputPath(out);
    if (!MakeParentFolders(path))
        return false;
    bool ok = jpeg ? WriteJpeg(path, img, quality) : WritePng(path, img);
    if (!ok)
        errors->push_back(item.file->Where(item.element) + ": cannot write " + out);
    return ok;
}

} // namespace bake
