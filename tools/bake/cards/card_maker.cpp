/*
 * Paints a deck of playing cards and writes each picture as a PNG into the recipe item's folder.
 * MakeCards loads the letterings, AllPictures then builds the pictures in memory from suit shapes,
 * glyphs and gradients, and the files are written last. Rank and joker pictures hold just the
 * marks; the card body, back, shadow and glow are pictures of their own. All share one size and
 * one card position, so they line up when laid over each other. CardOutputs gives the same file
 * names without drawing, from a separate list in Names.
 */
#include "tools/bake/cards/card_maker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "tools/bake/draw/image.h"
#include "tools/bake/draw/paint.h"
#include "tools/bake/fonts/font_baker.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kW = 120, kH = 170;
// The card inside the picture.
constexpr float kX = 10, kY = 10, kCardW = 100, kCardH = 150, kRadius = 9;
const char kFontFolder[] = "/usr/share/fonts/truetype/dejavu/";

// A suit's number is its place here: clubs 0, diamonds 1, hearts 2, spades 3. DrawSuit's cases and
// the tests for red suits depend on this order.
const char kSuitLetters[] = "cdhs";
// A rank's number is its place here, so a number card shows rank + 2 pips: index 0 is "2", index 8
// is "10" and index 12 is the ace.
const char* const kRanks[13] = { "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A" };

const Color kRed = Color::FromHex(0xC3142B);
const Color kBlack = Color::FromHex(0x1B2233);
const Color kGold = Color::FromHex(0xD9A62E);

Shape Body()
{
    return Shape::RoundRect(kX, kY, kCardW, kCardH, kRadius);
}

// ---------------------------------------------------------------------------
// Lettering: a DejaVu font rasterised at the size a mark needs.

class Lettering {
public:
    bool Load(const std::string& ttf, int pixelSize, std::string* error)
    {
        FontBakeSpec spec;
        spec.ttfPath = kFontFolder + ttf;
        spec.pixelSize = pixelSize;
        spec.marginW = 0;
        spec.imageWidth = 1024;
        return BakeFontToMemory(spec, &m_font, error);
    }

    // The ink box of the text drawn with its pen at (0, 0).
    Rect Ink(const std::string& text) const
    {
        // The bounds start inside out, so the first inked pixel sets all four. If there is none,
        // x1 stays below x0 and the box is empty.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        ForEachPixel(text, [&](int x, int y, float a) {
            // Faint edge pixels don't count towards the box, so they can't push the text off
            // centre; DrawCentred still paints them.
            if (a > 40.0f / 255.0f) {
                x0 = std::min(x0, float(x));
                x1 = std::max(x1, float(x + 1));
                y0 = std::min(y0, float(y));
                y1 = std::max(y1, float(y + 1));
            }
        });
        if (x1 < x0)
            return Rect { 0, 0, 0, 0 };
        return Rect { x0, y0, x1 - x0, y1 - y0 };
    }

    // Draws the text with its ink centred on (cx, cy).
    void DrawCentred(Image& img, const std::string& text, float cx, float cy, const Color& c) const
    {
        const Rect ink = Ink(text);
        // Takes off half the ink's width and its distance from the pen. For ink at x = 3, 10 wide
        // and centred on 23, ox is 23 - 5 - 3 = 15, and the ink covers 18 to 28.
        const int ox = int(std::lround(cx - ink.w / 2 - ink.x));
        const int oy = int(std::lround(cy - ink.h / 2 - ink.y));
        ForEachPixel(text, [&](int x, int y, float a) {
            if (a > 0)
                img.Blend(ox + x, oy + y, c, a);
        });
    }

private:
    // Calls f (x, y, coverage 0..1) for every pixel of the text's glyph
    // cells, the pen starting at (0, 0).
    template <class F>
    void ForEachPixel(const std::string& text, F&& f) const
    {
        int pen = 0;
        for (unsigned char ch : text) {
            // A record holds the cell's left, top, width and height in the font image. The pen
            // moves on by the cell's width, and a character without a record, such as a space,
            // adds no width at all.
            const uint16_t* r = Record(ch);
            if (!r)
                continue;
            for (int y = 0; y < r[3]; ++y)
                for (int x = 0; x < r[2]; ++x)
                    f(pen + x, y, float(m_font.image.At(r[0] + x, r[1] + y) >> 24) / 255.0f);
            pen += r[2];
        }
    }

    const uint16_t* Record(unsigned char c) const
    {
        // The records start at character 33, so 'A' (65) is record 32. The check also keeps the
        // index from going negative.
        if (c < 33)
            return nullptr;
        const uint16_t* r = m_font.records[c - 33];
        return r[2] > 0 && r[3] > 0 ? r : nullptr;
    }

    BakedFont m_font;
};

// ---------------------------------------------------------------------------
// The suits, as shapes that fit a box of size by size about (cx, cy),
// drawn upside down on request.

// The heart curve about (cx, cy), scale units per pixel across and down
// (a negative down turns it over), its middle dy lower.
std::vector<Point> HeartCurve(float cx, float cy, float across, float down, float dy)
{
    std::vector<Point> pts;
    const int steps = 72;
    for (int i = 0; i < steps; ++i) {
        float t = 2 * kPi * float(i) / float(steps);
        float x = 16 * std::pow(std::sin(t), 3.0f);
        // This curve has y pointing up, hence the minus sign in the next line. x spans -16 to 16,
        // and y drops to -17 at the point (t = pi: -13 - 5 + 2 - 1) and rises to about 12, so
        // adding 2.5 puts the middle near zero.
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        pts.push_back({ cx + x * across, cy + dy - (y + 2.5f) * down });
    }
    return pts;
}

std::vector<Point> Flip(std::vector<Point> pts, float cy, bool flip)
{
    // Mirrors the points across the line y = cy: with cy = 50, a point at 60 moves to 40.
    if (flip)
        for (Point& p : pts)
            p.y = 2 * cy - p.y;
    return pts;
}

void DrawSuit(Image& img, int suit, float cx, float cy, float size, bool flip, const Color& c)
{
    const Gradient paint = Gradient::Solid(c);
    const float s = size;
    // Circles are turned over by the sign of their offset, polygons by Flip. The diamond looks the
    // same either way up and uses neither.
    const float dir = flip ? -1.0f : 1.0f;
    switch (suit) {
    case 0: { // clubs: three leaves and a flared stem
        const float r = s * 0.24f;
        FillShape(img, Shape::Circle(cx, cy - dir * s * 0.20f, r), paint);
        FillShape(img, Shape::Circle(cx - s * 0.25f, cy + dir * s * 0.06f, r), paint);
        FillShape(img, Shape::Circle(cx + s * 0.25f, cy + dir * s * 0.06f, r), paint);
        // A small disc closes the middle, where the leaves and the stem meet.
        FillShape(img, Shape::Circle(cx, cy, r * 0.6f), paint);
        FillShape(img,
            Shape::Polygon(Flip({ { cx - s * 0.06f, cy }, { cx + s * 0.06f, cy }, { cx + s * 0.22f, cy + s * 0.48f },
                                    { cx - s * 0.22f, cy + s * 0.48f } },
                cy, flip)),
            paint);
        break;
    }
    case 1: { // diamonds: a lozenge with slightly drawn-in sides
        std::vector<Point> pts;
        const int steps = 12;
        const Point corners[4] = { { cx, cy - s * 0.5f }, { cx + s * 0.38f, cy }, { cx, cy + s * 0.5f },
            { cx - s * 0.38f, cy } };
        for (int k = 0; k < 4; ++k) {
            const Point a = corners[k], b = corners[(k + 1) % 4];
            // Each side leaves out its end corner, which the next side adds as its first point, so
            // no point appears twice.
            for (int i = 0; i < steps; ++i) {
                float t = float(i) / float(steps);
                // The pull is zero at the corners and greatest halfway along a side: about one
                // pixel for a pip of size 17.
                float bow = 0.06f * s * std::sin(kPi * t);
                // Pull each side towards the middle.
                float mx = a.x + (b.x - a.x) * t, my = a.y + (b.y - a.y) * t;
                float dx = cx - mx, dy = cy - my, len = std::sqrt(dx * dx + dy * dy);
                // Avoids dividing by zero for a point that lies on the centre.
                if (len > 0) {
                    mx += dx / len * bow;
                    my += dy / len * bow;
                }
                pts.push_back({ mx, my });
            }
        }
        FillShape(img, Shape::Polygon(pts), paint);
        break;
    }
    case 2: // hearts: the heart curve, its point down
        FillShape(img, Shape::Polygon(Flip(HeartCurve(cx, cy, s / 34.0f, s / 34.0f, 0), cy, flip)), paint);
        break;
    default: // spades: a heart turned over, and a stem
        // The negative down scale points the heart upwards, and the shift of 0.08 of the size
        // makes room for the stem. The tip ends about 0.46 of the size above the centre, the stem
        // 0.5 below it. Flip then turns both parts about the same cy, so they stay joined.
        FillShape(img, Shape::Polygon(Flip(HeartCurve(cx, cy, s / 34.0f, -s / 38.0f, -s * 0.08f), cy, flip)), paint);
        FillShape(img,
            Shape::Polygon(Flip({ { cx - s * 0.05f, cy + s * 0.05f }, { cx + s * 0.05f, cy + s * 0.05f },
                                    { cx + s * 0.2f, cy + s * 0.5f }, { cx - s * 0.2f, cy + s * 0.5f } },
                cy, flip)),
            paint);
        break;
    }
}

// ---------------------------------------------------------------------------
// The pictures

// The picture turned half a round (the lower index of a card).
Image Turned(const Image& src)
{
    Image out(src.Width(), src.Height());
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
            out.At(src.Width() - 1 - x, src.Height() - 1 - y) = src.At(x, y);
    return out;
}

struct Fonts {
    Lettering index;  // the corner ranks
    Lettering index10; // the corner "10", narrower
    Lettering court;  // the big letters of J, Q, K
    Lettering joker;  // the joker's word
};

// The corner index (rank over a small suit) at the top-left, and the same
// turned over at the bottom-right.
void DrawIndex(Image& img, const Fonts& f, const std::string& rank, int suit, const Color& c)
{
    // The corner is drawn on a picture of its own, so that Turned can rotate it without anything
    // else on the card.
    Image corner(kW, kH);
    const float ix = kX + 13;
    (rank.size() > 1 ? f.index10 : f.index).DrawCentred(corner, rank, ix, kY + 15, c);
    DrawSuit(corner, suit, ix, kY + 36, 13, false, c);
    img.Draw(corner, 0, 0);
    img.Draw(Turned(corner), 0, 0);
}

// Pip places on the card (card coordinates), for 2 .. 10.
std::vector<Point> Pips(int count)
{
    // Three columns, with m on the card's middle line. The rows mirror each other about mid, half
    // the card's height of 150: 30 and 120, 60 and 90.
    const float l = 36, m = 50, r = 64;
    const float top = 30, bottom = 120, mid = 75;
    const float q1 = 60, q3 = 90;
    switch (count) {
    case 2: return { { m, top }, { m, bottom } };
    case 3: return { { m, top }, { m, mid }, { m, bottom } };
    case 4: return { { l, top }, { r, top }, { l, bottom }, { r, bottom } };
    case 5: return { { l, top }, { r, top }, { m, mid }, { l, bottom }, { r, bottom } };
    case 6: return { { l, top }, { r, top }, { l, mid }, { r, mid }, { l, bottom }, { r, bottom } };
    // The seventh pip has no partner below. It sits about halfway between the top and middle rows;
    // the 8 adds its mirror image at 150 - 52 = 98.
    case 7: return { { l, top }, { r, top }, { m, 52 }, { l, mid }, { r, mid }, { l, bottom }, { r, bottom } };
    case 8:
        return { { l, top }, { r, top }, { m, 52 }, { l, mid }, { r, mid }, { m, 98 }, { l, bottom }, { r, bottom } };
    case 9:
        return { { l, top }, { r, top }, { l, q1 }, { r, q1 }, { m, mid }, { l, q3 }, { r, q3 }, { l, bottom },
            { r, bottom } };
    // Serves 10, and would serve a count outside 2 to 9 as well. The middle pips lie halfway
    // between the rows: 45 between 30 and 60, 105 between 90 and 120.
    default:
        return { { l, top }, { r, top }, { m, 45 }, { l, q1 }, { r, q1 }, { l, q3 }, { r, q3 }, { m, 105 },
            { l, bottom }, { r, bottom } };
    }
}

Image FacePicture(const Fonts& f, int suit, int rank)
{
    Image img(kW, kH);
    const Color c = suit == 1 || suit == 2 ? kRed : kBlack;
    DrawIndex(img, f, kRanks[rank], suit, c);
    if (rank <= 8) {
        // Pips below the middle are drawn upside down. The limit of 76 lies just past the middle
        // row at 75, so that row stays upright.
        for (const Point& p : Pips(rank + 2))
            DrawSuit(img, suit, kX + p.x, kY + p.y, 17, p.y > 76, c);
    } else if (rank == 12) {
        // The ace: one large mark in a thin ring.
        StrokeShape(img, Shape::Circle(kX + 50, kY + 75, 31), 1.5f, Gradient::Solid(c.Fade(0.35f)));
        DrawSuit(img, suit, kX + 50, kY + 75, 42, false, c);
    } else {
        // The court cards: a framed panel with the big letter and the suit.
        const Color tint = suit == 1 || suit == 2 ? Color::FromHex(0xF9E3E0) : Color::FromHex(0xE2E6F0);
        // Centred on the card: 25 + 50 / 2 = 50 across and 24 + 102 / 2 = 75 down. The gradient in
        // the next line repeats these numbers, so change both together.
        const Shape panel = Shape::RoundRect(kX + 25, kY + 24, 50, 102, 6);
        FillShape(img, panel, Gradient::Vertical(Rect { kX + 25, kY + 24, 50, 102 }, tint, Shade(tint, 0.93f)));
        StrokeShape(img, panel, 2.0f, Gradient::Solid(kGold));
        StrokeShape(img, panel.Grown(-4), 1.0f, Gradient::Solid(c.Fade(0.5f)));
        f.court.DrawCentred(img, kRanks[rank], kX + 50, kY + 56, c);
        DrawSuit(img, suit, kX + 50, kY + 100, 22, false, c);
    }
    return img;
}

Image JokerPicture(const Fonts& f)
{
    Image img(kW, kH);
    const Color purple = Color::FromHex(0x6B2FA0);
    Image corner(kW, kH);
    // The joker has no rank or suit for DrawIndex, so it builds its corner mark the same way with
    // a star.
    FillShape(corner, Shape::Star(kX + 12, kY + 15, 9, 4, 5, 0), Gradient::Solid(purple));
    img.Draw(corner, 0, 0);
    img.Draw(Turned(corner), 0, 0);
    // A star of many colours, a gem at its heart.
    const Shape star = Shape::Star(kX + 50, kY + 72, 34, 15, 5, 0);
    // The glow comes first, so that the star, its outline and the gem are painted over it.
    OuterGlow(img, star, 8, Color::FromHex(0xFFD95A).Fade(0.5f));
    FillShape(img, star,
        Gradient::Radial(Point { kX + 50, kY + 66 }, 36, Color::FromHex(0xFFE98A), Color::FromHex(0xE07A1E)));
    StrokeShape(img, star, 1.5f, Gradient::Solid(Color::FromHex(0x8A4A10)));
    Gem(img, GemCut::Round, kX + 50, kY + 73, 16, Color::FromHex(0x3C8DE0));
    f.joker.DrawCentred(img, "JOKER", kX + 50, kY + 124, purple);
    return img;
}

Image PlainFace(bool covered)
{
    Image img(kW, kH);
    const Shape body = Body();
    const Rect r { kX, kY, kCardW, kCardH };
    if (covered)
        FillShape(img, body, Gradient::Vertical(r, Color::FromHex(0xC9C5BC), Color::FromHex(0xADA89D)));
    else
        FillShape(img, body, Gradient::Vertical(r, Color::FromHex(0xFFFDF7), Color::FromHex(0xF0EADC)));
    StrokeShape(img, body, 1.5f, Gradient::Solid(covered ? Color::FromHex(0x6E6758) : Color::FromHex(0x9A8E76)));
    return img;
}

Image Back()
{
    Image img(kW, kH);
    const Shape body = Body();
    const Rect r { kX, kY, kCardW, kCardH };
    FillShape(img, body, Gradient::Vertical(r, Color::FromHex(0x24407E), Color::FromHex(0x13234B)));
    StrokeShape(img, body, 2.0f, Gradient::Solid(Color::FromHex(0xF3E6C4)));
    const Shape inner = Shape::RoundRect(kX + 7, kY + 7, kCardW - 14, kCardH - 14, 5);
    StrokeShape(img, inner, 1.5f, Gradient::Solid(kGold));
    // A lattice of small diamonds inside the frame.
    Image lattice(kW, kH);
    // Odd rows are shifted by 5, half the column spacing, which staggers the diamonds.
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < 9; ++col) {
            float x = kX + 10 + float(col) * 10 + (row % 2 ? 5.0f : 0.0f), y = kY + 12 + float(row) * 10;
            FillShape(lattice, Shape::RegularPolygon(x, y, 3.2f, 4, 0), Gradient::Solid(Color::FromHex(0x5C7CC4)));
        }
    // The outer diamonds cross the frame: the last one in an odd row is centred at x = 95 on the
    // card, while the frame ends at 93. Clearing what lies beyond the frame, drawn in by 2, trims
    // them. This works on the lattice's own picture, before it is laid on, so the back beneath
    // isn't cut.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (inner.Grown(-2).Distance(float(x) + 0.5f, float(y) + 0.5f) > 0)
                lattice.At(x, y) = Color();
    img.Draw(lattice, 0, 0);
    // The emblem: a gold ring with a star.
    FillShape(img, Shape::Circle(kX + 50, kY + 75, 20), Gradient::Solid(Color::FromHex(0x13234B)));
    StrokeShape(img, Shape::Circle(kX + 50, kY + 75, 20), 2.5f, Gradient::Solid(kGold));
    FillShape(img, Shape::Star(kX + 50, kY + 76, 14, 6, 5, 0),
        Gradient::Radial(Point { kX + 50, kY + 72 }, 16, Color::FromHex(0xFFE7A0), kGold));
    // Comes last so that the gloss lies over the lattice and the emblem too.
    Gloss(img, body, 0.12f);
    return img;
}

Image CardShadow()
{
    Image img(kW, kH);
    DropShadow(img, Body(), 2.5f, 4.0f, 5.0f, Color(0, 0, 0, 0.5f));
    return img;
}

Image CardGlow()
{
    // A warm halo around the card and a bright band on its edge; the card
    // itself stays clear, since the glow lies over it.
    Image img(kW, kH);
    const Shape body = Body();
    const Color glow = Color::FromHex(0xFFD34D);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Distance is measured at the pixel's centre, positive outside the card and negative
            // inside. Outside, the strength falls from 0.95 at the edge to 0 at 9.5 pixels.
            // Inside, it falls from 0.9 to 0 over 4 pixels, so 2 pixels in gives 0.45. Deeper
            // pixels aren't written.
            float d = body.Distance(float(x) + 0.5f, float(y) + 0.5f);
            float a = 0;
            if (d > 0)
                a = std::pow(std::max(0.0f, 1.0f - d / 9.5f), 1.6f) * 0.95f;
            else if (d > -4)
                a = (1.0f + d / 4.0f) * 0.9f;
            if (a > 0)
                img.At(x, y) = glow.Fade(std::min(a, 1.0f));
        }
    return img;
}

// Builds 52 rank pictures and 6 others. Names repeats these file names by hand, so a picture added
// or renamed here must be changed there too, or CardOutputs will report a different set from the
// one MakeCards writes.
std::vector<std::pair<std::string, Image>> AllPictures(const Fonts& f)
{
    std::vector<std::pair<std::string, Image>> out;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank)
            out.emplace_back(std::string("card_") + kSuitLetters[suit] + "_" + kRanks[rank] + ".png",
                FacePicture(f, suit, rank));
    out.emplace_back("card_JOKER.png", JokerPicture(f));
    out.emplace_back("cards_face.png", PlainFace(false));
    out.emplace_back("cards_face_blocked.png", PlainFace(true));
    out.emplace_back("cards_back.png", Back());
    out.emplace_back("cards_shadow.png", CardShadow());
    out.emplace_back("cards_glow.png", CardGlow());
    return out;
}

// Needs no fonts and no drawing, so the outputs can be listed without baking them.
std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 0; rank < 13; ++rank)
            names.push_back(std::string("card_") + kSuitLetters[suit] + "_" + kRanks[rank] + ".png");
    for (const char* n : { "card_JOKER.png", "cards_face.png", "cards_face_blocked.png", "cards_back.png",
             "cards_shadow.png", "cards_glow.png" })
        names.push_back(n);
    return names;
}

} // namespace

// The element is ignored because the set of files is fixed; only the folder varies.
std::vector<std::string> CardOutputs(const TiXmlElement*, const std::string& folder)
{
    std::vector<std::string> out;
    for (const std::string& n : Names())
        out.push_back(JoinGameName(folder, n));
    return out;
}

bool MakeCards(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    Fonts f;
    std::string error;
    // Loading stops at the first font that fails, and error then describes that one. Nothing has
    // been drawn or written by then. The "10" uses a smaller size than the other ranks because its
    // two digits must fit the same corner.
    if (!f.index.Load("DejaVuSansCondensed-Bold.ttf", 22, &error)
        || !f.index10.Load("DejaVuSansCondensed-Bold.ttf", 18, &error) || !f.court.Load("DejaVuSerif-Bold.ttf", 40, &error)
        || !f.joker.Load("DejaVuSansCondensed-Bold.ttf", 15, &error)) {
        a.Error(error);
        return false;
    }
    bool ok = true;
    for (const auto& [name, img] : AllPictures(f)) {
        // A failed write is reported and the loop goes on, so one run names each picture that
        // couldn't be written; the result is still false.
        if (!WritePng(ctx.OutputPath(JoinGameName(item.file->Folder(), name)), img)) {
            a.Error("cannot write " + name);
            ok = false;
        }
    }
    return ok;
}

} // namespace bake
