/*
 * The city maker: one piece of the night town per <Make maker="city">, and
 * its blueprint ghost.
 *
 * Kinds and the attributes each reads besides the common ones:
 *
 *   house       floors (1), chimney (0/1), timber (0/1), sign (0/1), roofh
 *   terrace     count (3)
 *   tower       top (cone, crenel, belfry, lamp), round (0/1), stripes (0/1), flag (0/1), topw
 *   chapel      -
 *   hall        clock (0/1), columns (0/1), dome (0/1)
 *   windmill    -                   sails: the turning sails, square
 *   bridge      lamps (1)
 *   fountain    -
 *   market      count (3)
 *   tent, crane, wagon, lamp, glow, mast, balloon, watertower, forge, garden
 *   trees       count (3)
 *   harbour     boats (2)
 *   observatory, greenhouse, gate, keep, lanterntree
 *   land, mountains, moon: the scenery (city_scenery.cpp)
 *
 * The ghost of a piece is worked out from its picture: the solid part
 * becomes a faint blue fill crossed by a fine grid, its outline a dashed
 * pale line, and the strong edges inside (roof lines, windows) thin pale
 * strokes, as on a builder's plan.
 */
#include "tools/bake/city/city_maker.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "tools/bake/city/city_local.h"
#include "tools/bake/city/city_parts.h"
#include "tools/bake/recipe/recipe_local.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

namespace {

using namespace city;

// ---------------------------------------------------------------------------
// Houses and halls

// A house body from yTop to the ground, roof above it; x0..x1 its walls.
void HouseAt(Image& img, Look& L, float x0, float x1, float groundY, float roofTop, float roofBase, int floors,
    bool chimney, bool timber, bool sign, bool door)
{
    // Y grows downwards, so roofTop < roofBase < groundY. The parts are painted back to front:
    // chimney, roof, walls, beams, then windows and door; moving a step up lets a later one paint
    // over it.
    float w = x1 - x0;
    if (chimney)
        Chimney(img, x0 + w * 0.68f, roofBase - (roofBase - roofTop) * 0.3f, std::max(6.0f, w * 0.1f),
            (roofBase - roofTop) * 0.55f, Shade(L.wall, 0.8f));
    Gable(img, x0, x1, roofBase, roofTop, std::max(3.0f, w * 0.06f), L.roof);
    // A dormer window in a tall roof.
    float rh = roofBase - roofTop;
    // A dormer is added only when the roof is more than 34 pixels high. It is 8 wide, hence the
    // shift by 4 to centre it.
    if (rh > 34)
        Window(img, L, (x0 + x1) / 2 - 4, roofBase - rh * 0.55f, 8, 10);
    Shape body = Shape::RoundRect(x0, roofBase - 1, w, groundY - roofBase + 1, 1);
    Wall(img, body, L.wall, L.seed);
    // Floors must be at least 1 here; the callers see to that.
    float floorH = (groundY - roofBase) / float(floors);
    if (timber) {
        // Running to floors inclusive gives one beam more than there are floors, so both the eaves
        // and the foot of the wall get one.
        for (int f = 0; f <= floors; ++f)
            Line(img, x0, roofBase + floorH * float(f), x1, roofBase + floorH * float(f), 2.2f, Hex(0x3A2418));
        Line(img, x0 + 2, roofBase, x0 + 2, groundY, 2.2f, Hex(0x3A2418));
        Line(img, x1 - 2, roofBase, x1 - 2, groundY, 2.2f, Hex(0x3A2418));
    }
    // One column of windows per 24 pixels after a margin of 8, and at least one. A wall 80 wide
    // gives 72 / 24 = 3 columns; ww is then 80 / 3 * 0.42 = 11.2, and wh is 16.24 unless the floor
    // is too low for it.
    int cols = std::max(1, int((w - 8) / 24));
    float ww = std::clamp(w / float(cols) * 0.42f, 7.0f, 13.0f);
    float wh = std::min(floorH * 0.55f, ww * 1.45f);
    for (int f = 0; f < floors; ++f) {
        float y = roofBase + floorH * float(f) + (floorH - wh) * 0.42f;
        // Floors are counted from the roof down, so the last one is at street level.
        bool ground = f == floors - 1;
        if (ground && door) {
            float dw = std::clamp(w * 0.16f, 9.0f, 16.0f);
            Door(img, (x0 + x1) / 2, groundY, dw, std::min(floorH * 0.82f, dw * 1.9f), kWood);
            // With a single column there is no room beside the door and the ground floor gets no
            // windows. Otherwise each side takes half the columns rounded down, so three columns
            // leave one window on each side.
            if (cols >= 2) {
                WindowRow(img, L, x0, (x0 + x1) / 2 - dw / 2, y, ww, wh, std::max(1, cols / 2));
                WindowRow(img, L, (x0 + x1) / 2 + dw / 2, x1, y, ww, wh, std::max(1, cols / 2));
            }
        } else {
            WindowRow(img, L, x0, x1, y, ww, wh, cols);
        }
        // Slanting braces go on the floors above street level only, so a house with one floor has
        // none.
        if (timber && f < floors - 1)
            for (int c = 0; c < cols; ++c) {
                float cx = x0 + w / float(cols) * (float(c) + 0.5f);
                Line(img, cx - w / float(cols) * 0.45f, y - 2, cx - ww * 0.7f, y + wh + 3, 1.6f, Hex(0x3A2418));
            }
    }
    if (sign) {
        // The sign sticks out to x1 + 16, past the wall, so the caller has to leave that room
        // inside the picture.
        Line(img, x1 - 2, roofBase + floorH * 0.2f, x1 + 14, roofBase + floorH * 0.2f, 1.6f, Hex(0x2A2030));
        Shape board = Shape::RoundRect(x1 + 3, roofBase + floorH * 0.2f + 3, 13, 10, 2);
        FillV(img, board, Hex(0xC8934A), Hex(0x80532A));
        Stroke(img, board, 1, kOutline);
        Fill(img, Shape::Circle(x1 + 9.5f, roofBase + floorH * 0.2f + 8, 2.2f), Hex(0xF6E2A0));
    }
}

void DrawHouse(Piece& p)
{
    int floors = std::clamp(p.a.Int("floors", 1), 1, 5);
    bool chimney = p.a.Bool("chimney", false);
    bool timber = p.a.Bool("timber", false);
    bool sign = p.a.Bool("sign", false);
    float roofH = p.a.Float("roofh", p.h * 0.36f);
    // With a sign the wall ends at w - 18 and the board at w - 2, just inside the picture; without
    // one the margin is 4, the same as on the left.
    float right = sign ? p.w - 18 : p.w - 4;
    float top = chimney ? 4 : 2;
    HouseAt(p.img, p.look, 4, right, p.h - 2, top + 0, top + roofH, floors, chimney, timber, sign, true);
    GroundShadow(p.img, p.w / 2, p.h - 2, p.w * 0.5f);
}

void DrawTerrace(Piece& p)
{
    // The upper limit is the length of tints below; raising it alone would read past the end of
    // that array.
    int n = std::clamp(p.a.Int("count", 3), 1, 6);
    float unit = (p.w - 8) / float(n);
    const float tints[] = { 1.0f, 0.86f, 1.1f, 0.94f, 1.04f, 0.9f };
    for (int i = 0; i < n; ++i) {
        // Each house works on its own copy of the look, so its seed and colours do not leak into
        // the next one.
        Look L = p.look;
        // The arithmetic is unsigned, so a large seed wraps round without harm. Each trait below
        // asks Rand for its own number under this seed.
        L.seed = p.look.seed * 31u + uint32_t(i);
        L.wall = Shade(Mix(p.look.wall, p.look.trim, Rand(L.seed, 3) * 0.35f), tints[i]);
        L.roof = Shade(p.look.roof, 0.85f + Rand(L.seed, 4) * 0.3f);
        float hh = p.h * (0.7f + 0.3f * Rand(L.seed, 5));
        float x0 = 4 + unit * float(i), x1 = x0 + unit;
        // The roof is limited by the width as well as the height, so a narrow house does not get a
        // spike. For unit 60 and hh 100 it is min(33, 35) = 33.
        float roofH = std::min(unit * 0.55f, hh * 0.35f);
        int floors = hh > 110 ? 3 : 2;
        // Walls are inset by 1 on each side, which leaves 2 pixels between neighbours. Only the
        // house at n / 2 has a door: the second of three, the third of four.
        HouseAt(p.img, L, x0 + 1, x1 - 1, p.h - 2, p.h - hh, p.h - hh + roofH, floors, Rand(L.seed, 6) < 0.5f, false,
            false, i == n / 2);
        p.look.windows += L.windows;
    }
    GroundShadow(p.img, p.w / 2, p.h - 2, p.w * 0.5f);
}

void DrawHall(Piece& p)
{
    bool clock = p.a.Bool("clock", false);
    bool columns = p.a.Bool("columns", false);
    bool dome = p.a.Bool("dome", false);
    Look& L = p.look;
    float w = p.w, h = p.h;
    // A clock tower needs room above the roof, so the body then starts lower, at 45 instead of 38
    // per cent of the height.
    float bodyTop = h * (clock ? 0.45f : 0.38f);
    if (clock) {
        // The clock tower rises from the middle of the roof.
        float tw = w * 0.2f, tx = w / 2 - tw / 2;
        // The tower is painted before the gable and the body, and its wall runs 4 pixels below
        // bodyTop, so the roof and the body hide its foot and no gap can show.
        Cone(p.img, w / 2, h * 0.2f, tw * 0.62f, h * 0.18f, L.roof);
        WallRect(p.img, tx, h * 0.2f, tw, bodyTop - h * 0.2f + 4, L.wall, L.seed + 5);
        float r = tw * 0.36f;
        Shape face = Shape::Circle(w / 2, h * 0.2f + r + 5, r);
        OuterGlow(p.img, face, r * 0.9f, Hex(0xFFE7A8, 0.4f));
        FillShape(p.img, face, Gradient::Radial(Point { w / 2, h * 0.2f + r + 5 }, r, Hex(0xFFF8E0), Hex(0xF0C878)));
        Stroke(p.img, face, 1.5f, Hex(0x3A2A1A));
        // The hands start at the centre of the face: one goes 0.65 r straight up, the other 0.55 r
        // to the right, so the clock shows three.
        Line(p.img, w / 2, h * 0.2f + r + 5, w / 2, h * 0.2f + 5 + r * 0.35f, 1.6f, Hex(0x2A1E14));
        Line(p.img, w / 2, h * 0.2f + r + 5, w / 2 + r * 0.55f, h * 0.2f + r + 5, 1.4f, Hex(0x2A1E14));
    }
    // Painted before the gable, so that the roof covers the dome wherever the two overlap.
    if (dome)
        Dome(p.img, w / 2, bodyTop - 6, w * 0.2f, h * 0.2f, L.roof);
    Gable(p.img, 4, w - 4, bodyTop, bodyTop - h * 0.14f, 4, L.roof);
    Shape body = Shape::RoundRect(6, bodyTop - 1, w - 12, h - bodyTop - 1, 1);
    Wall(p.img, body, L.wall, L.seed);
    Courses(p.img, body, 9, 1, Shade(L.wall, 0.7f).Fade(0.45f), bodyTop);
    // One window per 26 pixels after margins of 20, and never fewer than two: a hall 200 wide gets
    // 180 / 26, cut to 6.
    int cols = std::max(2, int((w - 20) / 26));
    float ww = 10, wh = (h - bodyTop) * 0.26f;
    WindowRow(p.img, L, 10, w - 10, bodyTop + (h - bodyTop) * 0.12f, ww, wh, cols, true);
    if (columns) {
        // A portico: pediment, columns, a lit entrance.
        float px0 = w * 0.28f, px1 = w * 0.72f, py = bodyTop + (h - bodyTop) * 0.45f;
        Shape ped = Poly({ px0 - 4, py, w / 2, py - 16, px1 + 4, py });
        FillH(p.img, ped, Shade(L.trim, 1.15f), Shade(L.trim, 0.8f));
        Stroke(p.img, ped, 1.3f, kOutline);
        // The lit entrance and its glow are laid down before the columns, which then stand out
        // against the light.
        Fill(p.img, Shape::RoundRect(px0 + 2, py, px1 - px0 - 4, h - py - 2, 0), Hex(0xFFB24A, 0.85f));
        OuterGlow(p.img, Shape::RoundRect(px0 + 2, py, px1 - px0 - 4, h - py - 2, 0), 12, kLampGlow);
        int nc = 4;
        for (int i = 0; i < nc; ++i) {
            // Centres lie in the middle of equal slots, for four columns at 1/8, 3/8, 5/8 and 7/8
            // of the portico.
            float cx = px0 + (px1 - px0) * (float(i) + 0.5f) / float(nc);
            Wall(p.img, Shape::RoundRect(cx - 3, py, 6, h - py - 3, 1), L.trim, L.seed + uint32_t(i), 0.03f);
        }
        Fill(p.img, Shape::RoundRect(px0 - 4, h - 5, px1 - px0 + 8, 4, 1), Shade(L.trim, 0.7f));
    } else {
        // The lower windows keep clear of the door between 42 and 58 per cent of the width. Six
        // columns above give 6 / 2 - 1 = 2 on each side.
        WindowRow(p.img, L, 10, w * 0.42f, bodyTop + (h - bodyTop) * 0.56f, ww, wh, std::max(1, cols / 2 - 1), true);
        WindowRow(p.img, L, w * 0.58f, w - 10, bodyTop + (h - bodyTop) * 0.56f, ww, wh, std::max(1, cols / 2 - 1), true);
        Door(p.img, w / 2, h - 2, 18, (h - bodyTop) * 0.4f, kWood);
    }
    GroundShadow(p.img, w / 2, h - 2, w * 0.5f);
}

void DrawChapel(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h;
    // The nave and the tower share the line at 64 per cent of the width; naveR and tx0 must move
    // together or a gap opens between them.
    float naveR = w * 0.64f, naveTop = h * 0.55f;
    float tx0 = w * 0.64f, tx1 = w - 6;
    // The tower and its spire.
    float tw = tx1 - tx0;
    Cone(p.img, (tx0 + tx1) / 2, h * 0.34f, tw * 0.62f, h * 0.3f, L.roof);
    // It starts at 0.34 h - 1 and is 0.66 h - 1 tall, so its foot lands on h - 2, the ground line
    // the nave and the door use as well.
    Shape tower = Shape::RoundRect(tx0, h * 0.34f - 1, tw, h * 0.66f - 1, 1);
    Wall(p.img, tower, L.wall, L.seed + 3);
    Courses(p.img, tower, 8, 1, Shade(L.wall, 0.7f).Fade(0.4f), 0);
    Window(p.img, L, (tx0 + tx1) / 2 - 5, h * 0.4f, 10, 18, true, 1);
    Window(p.img, L, (tx0 + tx1) / 2 - 4, h * 0.62f, 8, 14, true);
    // The nave.
    Gable(p.img, 6, naveR, naveTop, naveTop - h * 0.2f, 4, L.roof);
    Shape nave = Shape::RoundRect(8, naveTop - 1, naveR - 10, h - naveTop - 1, 1);
    Wall(p.img, nave, L.wall, L.seed);
    Courses(p.img, nave, 8, 1, Shade(L.wall, 0.7f).Fade(0.4f), naveTop);
    // A rose window in the gable.
    float rcx = (6 + naveR) / 2, rcy = naveTop - h * 0.07f, rr = h * 0.045f;
    Shape rose = Shape::Circle(rcx, rcy, rr);
    OuterGlow(p.img, rose, rr * 1.5f, kLampGlow);
    FillShape(p.img, rose, Gradient::Radial(Point { rcx, rcy }, rr, Hex(0xFFF0C0), Hex(0xE07A3A)));
    // Each line is a full diameter, so four of them, 45 degrees apart, make eight spokes.
    for (int i = 0; i < 4; ++i) {
        float a = kPi * float(i) / 4;
        Line(p.img, rcx - std::cos(a) * rr, rcy - std::sin(a) * rr, rcx + std::cos(a) * rr, rcy + std::sin(a) * rr, 1,
            Hex(0x4A2A1A));
    }
    Stroke(p.img, rose, 1.2f, kOutline);
    WindowRow(p.img, L, 12, naveR - 6, naveTop + (h - naveTop) * 0.18f, 8, (h - naveTop) * 0.5f, 3, true);
    Door(p.img, (tx0 + tx1) / 2, h - 2, 12, 20, kWood, false);
    GroundShadow(p.img, w / 2, h - 2, w * 0.5f);
}

// ---------------------------------------------------------------------------
// Towers

void DrawTower(Piece& p)
{
    Look& L = p.look;
    std::string top = p.a.Choice("top", { "cone", "crenel", "belfry", "lamp" }, "cone");
    bool round = p.a.Bool("round", false);
    bool stripes = p.a.Bool("stripes", false);
    bool flag = p.a.Bool("flag", false);
    float w = p.w, h = p.h;
    float bw = p.a.Float("topw", w * 0.62f);
    float cx = w / 2;
    // Each top takes its own share of the height. Everything below is placed from bodyTop, so a
    // new kind of top needs its share set here.
    float roofH = top == "cone" ? h * 0.22f : (top == "lamp" ? h * 0.18f : h * 0.06f);
    // A flag needs 14 pixels above the roof. A cone tower 200 high with a flag has roofH 44 and
    // bodyTop 58.
    float bodyTop = roofH + (top == "lamp" ? 4 : 0) + (flag ? 14 : 0);
    // A tapering body.
    float topHalf = bw / 2, footHalf = std::min(w / 2 - 2, bw / 2 * (round ? 1.15f : 1.0f));
    Shape body = Poly({ cx - topHalf, bodyTop, cx + topHalf, bodyTop, cx + footHalf, h - 2, cx - footHalf, h - 2 });
    Wall(p.img, body, L.wall, L.seed);
    if (round) {
        FillH(p.img, body, Hex(0xFFFFFF, 0.0f), Hex(0x000010, 0.35f));
        Courses(p.img, body, 9, 1, Shade(L.wall, 0.65f).Fade(0.35f), bodyTop);
    }
    if (stripes) {
        // The body is split into six bands. A step of two bands starting one band down paints
        // every other band and leaves the topmost in the wall's colour.
        float band = (h - bodyTop) / 6;
        Courses(p.img, body, band * 2, band, L.trim, bodyTop + band);
        FillH(p.img, body, Hex(0xFFFFFF, 0.0f), Hex(0x000010, 0.3f));
        // The outline comes after the bands and the shading, which would otherwise cover its inner
        // side.
        Stroke(p.img, body, 1.4f, kOutline);
    }
    // One window per 42 pixels of wall, at least one. For h = 200 and bodyTop 58 that is 3 rows,
    // at y = 72, 112.7 and 153.3.
    int rows = std::max(1, int((h - bodyTop) / 42));
    for (int r = 0; r < rows; ++r) {
        float y = bodyTop + 14 + float(r) * (h - bodyTop - 20) / float(rows);
        // Skips a window that would come too near the ground, as can happen on a very short tower.
        if (y + 16 < h - 8)
            Window(p.img, L, cx - 4, y, 8, 14, true);
    }
    if (top == "cone") {
        Cone(p.img, cx, bodyTop + 1, topHalf + 5, roofH, L.roof);
        if (flag)
            Flag(p.img, cx, bodyTop - roofH + 1, 16, Hex(0xC8403C));
    } else if (top == "crenel") {
        // The battlement overhangs the wall by 3 pixels on each side, and the strip below it has
        // the same width, so the two read as one ledge.
        Crenels(p.img, cx - topHalf - 3, cx + topHalf + 3, bodyTop - roofH, roofH, 6, L.wall, L.seed);
        Fill(p.img, Shape::RoundRect(cx - topHalf - 3, bodyTop - 2, bw + 6, 4, 1), Shade(L.wall, 0.85f));
        if (flag)
            Flag(p.img, cx, bodyTop - roofH, 18, Hex(0xC8403C));
    } else if (top == "belfry") {
        // An open arch with its bell, under a low pyramid roof.
        float by = bodyTop + 6;
        // The dark opening is painted first and the bell inside it after; the roof comes last and
        // may overlap the arch.
        Shape opening = Arch(cx - topHalf * 0.55f, by, topHalf * 1.1f, 26);
        Fill(p.img, opening, Hex(0x1A1424));
        Shape bell = Poly({ cx - 7, by + 22, cx - 5, by + 12, cx, by + 8, cx + 5, by + 12, cx + 7, by + 22 });
        OuterGlow(p.img, bell, 6, Hex(0xFFD88A, 0.35f));
        FillH(p.img, bell, Hex(0xFFE08A), Hex(0xB07A2A));
        Stroke(p.img, bell, 1, kOutline);
        Cone(p.img, cx, bodyTop + 1, topHalf + 6, h * 0.12f, L.roof);
        if (flag)
            Flag(p.img, cx, bodyTop - h * 0.12f + 1, 16, Hex(0xC8403C));
    } else {
        // A lamp room: glass with the light, a gallery, a small roof.
        float ly = bodyTop - 2;
        // The lamp room is stacked upwards from the gallery: 18 pixels of glass, then the roof.
        Fill(p.img, Shape::RoundRect(cx - topHalf - 5, ly, bw + 10, 4, 1), Hex(0x2A2232));
        Shape glass = Shape::RoundRect(cx - topHalf * 0.8f, ly - 18, topHalf * 1.6f, 18, 1);
        GlowSpot(p.img, cx, ly - 9, 30, Hex(0xFFE9A8, 0.8f));
        FillV(p.img, glass, Hex(0xFFFBE6), Hex(0xFFC85A));
        Stripes(p.img, glass, 5, 1, Hex(0x2A2232, 0.8f), cx);
        Stroke(p.img, glass, 1.2f, kOutline);
        // Here roofH is 18 per cent of the height, so a lamp tower must be more than 111 pixels
        // high for this roof to have any height. Without a flag bodyTop is roofH + 4, which puts
        // the tip 4 pixels below the top edge.
        Cone(p.img, cx, ly - 18, topHalf, roofH - 20, L.roof);
    }
    GroundShadow(p.img, cx, h - 2, footHalf + 6);
}

void DrawWindmill(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h, cx = w / 2;
    float top = h * 0.2f;
    // The body widens from 44 per cent of the width at the cap to 76 per cent at the ground. The
    // sails are not drawn here: kind "sails" makes them as a separate picture.
    Shape body = Poly({ cx - w * 0.22f, top, cx + w * 0.22f, top, cx + w * 0.38f, h - 2, cx - w * 0.38f, h - 2 });
    Wall(p.img, body, L.wall, L.seed);
    Courses(p.img, body, 10, 1, Shade(L.wall, 0.65f).Fade(0.4f), top);
    Dome(p.img, cx, top + 2, w * 0.27f, h * 0.13f, L.roof);
    Window(p.img, L, cx - 4, top + h * 0.18f, 8, 12, true, 1);
    Window(p.img, L, cx - 4, top + h * 0.4f, 8, 12, true);
    Door(p.img, cx, h - 2, 12, h * 0.16f, kWood);
    GroundShadow(p.img, cx, h - 2, w * 0.42f);
}

void DrawSails(Piece& p)
{
    // The width alone sets both the centre and the radius, so the picture has to be square for the
    // hub to lie in its middle.
    float c = p.w / 2, r = p.w / 2 - 2;
    for (int i = 0; i < 4; ++i) {
        float a = kPi / 4 + kPi / 2 * float(i);
        // (dx, dy) points along the spar and (nx, ny) is the same vector turned by a quarter, so
        // each sail lies on the same side of its spar and the four match when the picture turns.
        float dx = std::cos(a), dy = std::sin(a), nx = -dy, ny = dx;
        // The spar, and a lattice sail on one side of it.
        Line(p.img, c, c, c + dx * r, c + dy * r, 2.4f, Hex(0x4A3222));
        float s0 = r * 0.2f, s1 = r * 0.97f, sw = r * 0.26f;
        // The farthest corner is 0.97 r along and 0.26 r aside, about 1.004 r from the hub. For a
        // picture 200 wide that is 98.4 out of 100, so the sail stays inside the picture at any
        // angle.
        Shape sail = Poly({ c + dx * s0, c + dy * s0, c + dx * s1, c + dy * s1, c + dx * s1 + nx * sw, c + dy * s1 + ny * sw,
            c + dx * s0 + nx * sw * 0.8f, c + dy * s0 + ny * sw * 0.8f });
        Fill(p.img, sail, Hex(0xD8CDB8, 0.82f));
        // Five laths, k = 1 to 5; the two ends of the sail are drawn by its outline.
        for (int k = 1; k < 6; ++k) {
            float t = s0 + (s1 - s0) * float(k) / 6;
            Line(p.img, c + dx * t, c + dy * t, c + dx * t + nx * sw, c + dy * t + ny * sw, 1, Hex(0x5A4030));
        }
        Stroke(p.img, sail, 1.1f, Hex(0x3A2818));
    }
    Shape hub = Shape::Circle(c, c, std::max(3.0f, r * 0.08f));
    Fill(p.img, hub, Hex(0x3A2A20));
    Stroke(p.img, hub, 1, kOutline);
}

// ---------------------------------------------------------------------------
// Streets and squares

void DrawBridge(Piece& p)
{
    // The clamp makes this a switch, not a count: 1 gives both lanterns, 0 none.
    int lamps = std::clamp(p.a.Int("lamps", 1), 0, 1);
    float w = p.w, h = p.h;
    float deck = h * 0.55f;
    Shape span = Poly({ 0, deck, w, deck, w, h, 0, h });
    Wall(p.img, span, p.look.wall, p.look.seed);
    Courses(p.img, span, 7, 1, Shade(p.look.wall, 0.6f).Fade(0.5f), deck);
    Stripes(p.img, span, 14, 1, Shade(p.look.wall, 0.6f).Fade(0.35f), 3);
    // The ellipse is centred 2 pixels below the bottom edge, so only its upper half falls in the
    // picture and forms the arch.
    Shape opening = Shape::Ellipse(w / 2, h + 2, w * 0.36f, (h - deck) * 0.78f);
    Erase(p.img, opening);
    // The arch's stones.
    Shape ring = Shape::Ellipse(w / 2, h + 2, w * 0.36f + 5, (h - deck) * 0.78f + 5);
    StrokeShape(p.img, ring, 5, Gradient::Solid(Shade(p.look.wall, 1.2f)));
    // The opening is cleared again because the ring was stroked after the first Erase; this
    // removes whatever the stroke left inside the arch. The outline follows, so that it is not
    // erased.
    Erase(p.img, opening);
    Stroke(p.img, opening.Grown(0.5f), 1.2f, kOutline);
    // The parapet with its posts.
    Wall(p.img, Shape::RoundRect(0, deck - 9, w, 9, 1), Shade(p.look.wall, 1.05f), p.look.seed + 1, 0.05f);
    for (float x = 4; x < w - 4; x += 18)
        Fill(p.img, Shape::RoundRect(x, deck - 12, 5, 5, 1), Shade(p.look.wall, 1.15f));
    if (lamps) {
        for (float x : { 26.0f, w - 26.0f }) {
            // On a low bridge the lamp stops at y = 28, so its lantern stays inside the picture.
            // With h = 100 the deck is at 55; 55 - 38 = 17 would be too high, so 28 is used.
            float top = std::max(28.0f, deck - 38);
            Line(p.img, x, deck - 10, x, top, 2, Hex(0x241C2A));
            Lantern(p.img, x, top - 4, 4.5f, Hex(0xFFCF70));
        }
    }
}

void DrawFountain(Piece& p)
{
    float w = p.w, h = p.h, cx = w / 2;
    float rimY = h - 14;
    // Water arcs first, so the basin's rim overlaps their feet.
    GlowSpot(p.img, cx, h * 0.45f, w * 0.45f, Hex(0x9AD8FF, 0.35f));
    // The middle step is skipped, which leaves two jets on each side.
    for (int i = -2; i <= 2; ++i) {
        if (i == 0)
            continue;
        float ex = cx + float(i) * w * 0.18f;
        for (int k = 0; k < 24; ++k) {
            // Each jet is a row of 24 drops. X moves evenly while y falls with the square of t,
            // lifted by up to 10 in the middle. With h = 100 a jet starts at 30, is at 30 + 14 -
            // 10 = 34 halfway, and ends on the rim at 86.
            float t = float(k) / 23;
            float x = cx + (ex - cx) * t;
            float y = h * 0.3f + (rimY - h * 0.3f) * t * t - 10 * std::sin(t * kPi) * (i < 0 ? 1 : 1);
            Fill(p.img, Shape::Circle(x, y, 1.6f), Hex(0xD8F2FF, 0.85f));
        }
    }
    // The stonework uses fixed seeds, not the look's, so the recipe's seed does not alter the
    // fountain.
    Wall(p.img, Shape::RoundRect(cx - 3, h * 0.32f, 6, rimY - h * 0.32f, 1), kStone, 3, 0.04f);
    Shape bowl = Poly({ cx - 14, h * 0.32f, cx + 14, h * 0.32f, cx + 6, h * 0.38f, cx - 6, h * 0.38f });
    Wall(p.img, bowl, Shade(kStone, 1.1f), 4, 0.04f);
    Shape water = Shape::Ellipse(cx, rimY, w * 0.46f, 7);
    FillH(p.img, water, Hex(0x7FC8F0), Hex(0x2A5A90));
    Shape rim = Shape::RoundRect(cx - w * 0.48f, rimY, w * 0.96f, 12, 5);
    Wall(p.img, rim, kStone, 5);
    Fill(p.img, Shape::Circle(cx, h * 0.28f, 3), Hex(0xE8FAFF));
    GroundShadow(p.img, cx, h - 2, w * 0.5f);
}

void Awning(Image& img, float x0, float x1, float y, float depth, const Color& a, const Color& b)
{
    // The cloth flares: 4 pixels inside x0..x1 at the top edge and 2 pixels outside at the bottom.
    // The market's margin of 5 around each stall keeps neighbours apart.
    Shape cloth = Poly({ x0 + 4, y, x1 - 4, y, x1 + 2, y + depth, x0 - 2, y + depth });
    Fill(img, cloth, a);
    Stripes(img, cloth, 12, 6, b, x0);
    FillV(img, cloth, Hex(0xFFFFFF, 0.12f), Hex(0x000000, 0.25f));
    Stroke(img, cloth, 1.2f, kOutline);
    // The scallops use the same 12-pixel step as the stripes, so the two must be changed together.
    for (float x = x0 - 2; x < x1; x += 12)
        Fill(img, Shape::Circle(x + 6, y + depth + 1, 3), Shade(a, 0.85f));
}

void DrawMarket(Piece& p)
{
    // Five is also the number of cloth pairs below, so each stall of a market gets colours of its
    // own.
    int n = std::clamp(p.a.Int("count", 3), 1, 5);
    float w = p.w, h = p.h, unit = w / float(n);
    const Color cloths[][2] = { { Hex(0xC8473E), Hex(0xF0E2C8) }, { Hex(0x3E7AC8), Hex(0xF0E2C8) },
        { Hex(0x4E9A52), Hex(0xF4E6B0) }, { Hex(0xD29A2E), Hex(0x7A2A2A) }, { Hex(0x8A4EAA), Hex(0xF0E2C8) } };
    const Color goods[] = { Hex(0xE84A3A), Hex(0xF2C040), Hex(0x7AC24A), Hex(0xF08A30), Hex(0xB85AD0) };
    for (int i = 0; i < n; ++i) {
        float x0 = unit * float(i) + 5, x1 = unit * float(i + 1) - 5;
        float top = h * 0.3f + Rand(p.look.seed, i) * 6;
        Line(p.img, x0 + 3, top, x0 + 3, h - 2, 2.5f, Hex(0x3A2618));
        Line(p.img, x1 - 3, top, x1 - 3, h - 2, 2.5f, Hex(0x3A2618));
        Shape counter = Shape::RoundRect(x0, h * 0.66f, x1 - x0, h * 0.34f - 2, 2);
        Wall(p.img, counter, kWood, p.look.seed + uint32_t(i), 0.08f);
        Stripes(p.img, counter, 7, 1, Hex(0x2A1A10, 0.6f), x0);
        for (int k = 0; k < 7; ++k) {
            // The numbers 40 + i * 10 + k never repeat, since k stays below 10; otherwise two
            // stalls would share the places of their goods.
            float gx = x0 + 5 + (x1 - x0 - 10) * Rand(p.look.seed, 40 + i * 10 + k);
            Fill(p.img, Shape::Circle(gx, h * 0.66f - 2, 3.2f), goods[(i + k) % 5]);
        }
        GlowSpot(p.img, (x0 + x1) / 2, h * 0.5f, unit * 0.5f, Hex(0xFFB457, 0.25f));
        // The awning goes on after the posts and the goods, so it covers the tops of the posts.
        Awning(p.img, x0, x1, top, h * 0.12f, cloths[i % 5][0], cloths[i % 5][1]);
    }
    // A string of little lights from end to end.
    for (int k = 0; k <= 16; ++k) {
        float t = float(k) / 16;
        // The sine is 0 at both ends and 1 in the middle, and y grows downwards, so the string of
        // 17 lanterns sags by 8 pixels at its centre.
        float x = 4 + (w - 8) * t, y = h * 0.16f + std::sin(t * kPi) * 8;
        Lantern(p.img, x, y, 2, goods[k % 5]);
    }
    GroundShadow(p.img, w / 2, h - 2, w * 0.5f);
}

void DrawTent(Piece& p)
{
    float w = p.w, h = p.h, cx = w / 2;
    Shape tent = Poly({ cx, 12, w - 4, h - 2, 4, h - 2 });
    Fill(p.img, tent, Hex(0xC84040));
    // The stripes are 7 wide, so starting at cx - 3.5 centres one of them under the peak.
    Stripes(p.img, tent, 14, 7, Hex(0xF2E4C6), cx - 3.5f);
    FillH(p.img, tent, Hex(0xFFFFFF, 0.15f), Hex(0x000010, 0.3f));
    Shape flap = Poly({ cx, h * 0.5f, cx + 10, h - 2, cx - 10, h - 2 });
    OuterGlow(p.img, flap, 10, kLampGlow);
    FillV(p.img, flap, Hex(0xFFE6A0), Hex(0xF09A3A));
    // The outline comes after the flap and its glow, so the light does not wash over the edge of
    // the tent.
    Stroke(p.img, tent, 1.3f, kOutline);
    Flag(p.img, cx, 14, 12, Hex(0xF2C040));
}

void DrawCrane(Piece& p)
{
    float w = p.w, h = p.h;
    float mx = w * 0.3f;
    Color wood = Hex(0x7A5232);
    Line(p.img, mx - 6, h - 2, mx - 2, 10, 3, wood);
    Line(p.img, mx + 6, h - 2, mx + 2, 10, 3, wood);
    // One crossed pair of braces per 16 pixels of mast. Each is 14 high, which leaves a small gap
    // between pairs.
    for (float y = 20; y < h - 10; y += 16) {
        Line(p.img, mx - 5, y, mx + 5, y + 14, 1.4f, Shade(wood, 0.8f));
        Line(p.img, mx + 5, y, mx - 5, y + 14, 1.4f, Shade(wood, 0.8f));
    }
    Line(p.img, 4, 12, w - 4, 12, 3, wood);
    Line(p.img, mx, 2, w - 6, 12, 1.2f, Hex(0x2A2030));
    Line(p.img, mx, 2, 6, 12, 1.2f, Hex(0x2A2030));
    Line(p.img, w - 14, 12, w - 14, h * 0.6f, 1, Hex(0x2A2030));
    // The crate is 16 wide from w - 22, so its middle is at w - 14, right under the rope; the two
    // numbers belong together.
    Shape crate = Shape::RoundRect(w - 22, h * 0.6f, 16, 12, 1);
    Wall(p.img, crate, kWood, 5, 0.05f);
    Lantern(p.img, mx, 16, 3, Hex(0xFF8A50));
}

void Wheel(Image& img, float cx, float cy, float r)
{
    Shape rim = Shape::Circle(cx, cy, r);
    StrokeShape(img, rim, 2.5f, Gradient::Solid(Hex(0x4A3020)));
    // The spokes run from the hub outwards, so it takes six steps of 60 degrees to go all the way
    // round.
    for (int i = 0; i < 6; ++i) {
        float a = kPi * float(i) / 3;
        Line(img, cx, cy, cx + std::cos(a) * r, cy + std::sin(a) * r, 1.3f, Hex(0x4A3020));
    }
    Fill(img, Shape::Circle(cx, cy, 2), Hex(0x2A1A10));
}

void DrawWagon(Piece& p)
{
    float w = p.w, h = p.h;
    Shape bed = Shape::RoundRect(6, h * 0.45f, w * 0.72f, h * 0.2f, 2);
    Wall(p.img, bed, kWood, 3, 0.06f);
    for (int i = 0; i < 3; ++i) {
        float bx = 12 + float(i) * w * 0.2f;
        // A barrel is 21 high and starts 20 above the bed, so its foot sinks 1 pixel into the
        // boards and no gap shows.
        Shape barrel = Shape::RoundRect(bx, h * 0.45f - 20, w * 0.16f, 21, 5);
        Wall(p.img, barrel, Hex(0x8A5A32), 9 + uint32_t(i), 0.05f);
        Courses(p.img, barrel, 7, 1.5f, Hex(0x3A3038), h * 0.45f - 16);
    }
    Line(p.img, 6 + w * 0.72f, h * 0.55f, w - 2, h * 0.7f, 2.5f, kWood);
    // A radius of 10 around h - 12 puts the foot of the wheel at h - 2, the ground line of the
    // other pieces.
    Wheel(p.img, 18, h - 12, 10);
    Wheel(p.img, w * 0.62f, h - 12, 10);
    Lantern(p.img, 10, h * 0.45f - 24, 3, Hex(0xFFCF70));
}

void DrawLamp(Piece& p)
{
    // The foot, the arm and the lantern have fixed sizes and places; a taller picture only makes
    // the post longer.
    float cx = p.w / 2, h = p.h;
    Fill(p.img, Shape::RoundRect(cx - 4, h - 8, 8, 6, 1), Hex(0x241C2A));
    Line(p.img, cx, h - 6, cx, 16, 2.4f, Hex(0x241C2A));
    Line(p.img, cx, 18, cx + 6, 14, 1.5f, Hex(0x241C2A));
    Lantern(p.img, cx, 11, 5, Hex(0xFFCF70));
}

void DrawGlow(Piece& p)
{
    // The wide glow's radius is half the shorter side, so it reaches the nearer edges without
    // being cut off. The smaller one on top makes the bright core.
    GlowSpot(p.img, p.w / 2, p.h / 2, std::min(p.w, p.h) / 2, Hex(0xFFC46A, 0.9f));
    GlowSpot(p.img, p.w / 2, p.h / 2, std::min(p.w, p.h) / 6, Hex(0xFFF4D0, 0.9f));
}

void DrawTrees(Piece& p)
{
    int n = std::clamp(p.a.Int("count", 3), 1, 12);
    float w = p.w, h = p.h;
    for (int i = 0; i < n; ++i) {
        // Each tree gets an equal slot, and u is the slot's middle; the random shift is scaled to
        // the slot, so trees stay roughly evenly spread at any count.
        float u = (float(i) + 0.5f) / float(n);
        float cx = 8 + (w - 16) * u + (Rand(p.look.seed, i) - 0.5f) * w / float(n) * 0.4f;
        // The random numbers for place, height, kind and shade start 20 apart. With at most 12
        // trees these ranges never meet; a higher limit above 20 would tie one tree's height to
        // another's place.
        float th = h * (0.55f + 0.45f * Rand(p.look.seed, 20 + i));
        float r = std::min(w / float(n) * 0.62f, th * 0.42f);
        Line(p.img, cx, h - 2, cx, h - th + r, std::max(2.5f, r * 0.18f), Hex(0x2E2018));
        bool pine = Rand(p.look.seed, 40 + i) < 0.4f;
        // Foliage takes its colour from the look's wall, so a recipe sets the green of its trees
        // through "wall".
        Color leaf = Shade(p.look.wall, 0.85f + 0.3f * Rand(p.look.seed, 60 + i));
        if (pine) {
            // Three tiers from the tip down, with half widths of 0.55 r, 0.77 r and 0.99 r; each
            // lower tier overlaps the foot of the one above it.
            for (int k = 0; k < 3; ++k) {
                float ty = h - th + float(k) * r * 0.55f;
                Shape tier = Poly({ cx, ty - r * 0.3f, cx + r * (0.55f + 0.22f * float(k)), ty + r * 0.75f, cx - r * (0.55f + 0.22f * float(k)), ty + r * 0.75f });
                FillH(p.img, tier, Shade(leaf, 1.15f), Shade(leaf, 0.55f));
                Stroke(p.img, tier, 1.1f, kOutline);
            }
        } else {
            Shape crown = Shape::Ellipse(cx, h - th + r, r, r * 0.92f);
            FillShape(p.img, crown, Gradient::Radial(Point { cx - r * 0.4f, h - th + r * 0.5f }, r * 1.6f, Shade(leaf, 1.2f), Shade(leaf, 0.5f)));
            Speckle(p.img, crown, 0.25f, 5, p.look.seed + uint32_t(i));
            Stroke(p.img, crown, 1.1f, kOutline);
        }
    }
    GroundShadow(p.img, w / 2, h - 2, w * 0.5f);
}

void Boat(Image& img, float cx, float y, float len, const Color& hull, uint32_t seed)
{
    // Here y is the bottom of the hull and the hull is 8 high. The mast starts at y - 2, inside
    // it, and the hull is painted afterwards, hiding the mast's foot.
    Line(img, cx, y - 2, cx, y - len * 0.9f, 1.8f, Hex(0x3A2A20));
    Shape sail = Poly({ cx + 2, y - len * 0.85f, cx + 2, y - len * 0.2f, cx + len * 0.42f, y - len * 0.22f });
    FillH(img, sail, Hex(0xEDE4D0), Hex(0xA8A090));
    Stroke(img, sail, 1, kOutline);
    Shape body = Poly({ cx - len / 2, y - 8, cx + len / 2, y - 8, cx + len * 0.38f, y, cx - len * 0.36f, y });
    Wall(img, body, hull, seed, 0.05f);
    Lantern(img, cx - len * 0.3f, y - 14, 2.5f, Hex(0xFFCF70));
}

void DrawHarbour(Piece& p)
{
    // The limit of 3 is the length of hulls below and must not exceed it, since the boats index
    // that array directly.
    int boats = std::clamp(p.a.Int("boats", 2), 0, 3);
    float w = p.w, h = p.h;
    float deck = h * 0.62f;
    // The piles are drawn before the planks, which cover their heads.
    for (float x = 8; x < w - 4; x += 22)
        Line(p.img, x, deck, x, h - 2, 3, Hex(0x3A2818));
    Shape planks = Shape::RoundRect(0, deck - 5, w, 7, 1);
    Wall(p.img, planks, kWood, p.look.seed, 0.08f);
    Stripes(p.img, planks, 9, 1, Hex(0x2A1A10, 0.7f), 0);
    Lantern(p.img, w - 10, deck - 24, 4, Hex(0xFFCF70));
    Line(p.img, w - 10, deck - 5, w - 10, deck - 20, 2, Hex(0x241C2A));
    const Color hulls[] = { Hex(0x7A3A34), Hex(0x34507A), Hex(0x4E6A3A) };
    for (int i = 0; i < boats; ++i)
        Boat(p.img, w * (0.25f + 0.42f * float(i)), h - 4, w * 0.26f, hulls[i], p.look.seed + uint32_t(i));
}

void DrawObservatory(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h, cx = w / 2;
    float drumTop = h * 0.52f;
    // The telescope first: the dome covers its foot.
    Line(p.img, cx + 4, drumTop - h * 0.12f, cx + w * 0.36f, drumTop - h * 0.42f, 7, Hex(0x8A7A5A));
    Line(p.img, cx + w * 0.3f, drumTop - h * 0.36f, cx + w * 0.4f, drumTop - h * 0.46f, 9, Hex(0xB09A6A));
    // The dome spans 76 per cent of the width and the drum 84, so the drum's top edge shows as a
    // ledge on both sides.
    Shape dome = HalfEllipse(cx, drumTop, w * 0.38f, h * 0.34f);
    FillShape(p.img, dome, Gradient::Radial(Point { cx - w * 0.15f, drumTop - h * 0.25f }, w * 0.6f, Hex(0xD8E2F0), Hex(0x5A6A88)));
    Stripes(p.img, dome, 9, 1, Hex(0x2A3048, 0.5f), cx);
    Shape slit = Poly({ cx - 3, drumTop, cx - 3, drumTop - h * 0.28f, cx + 5, drumTop - h * 0.3f, cx + 5, drumTop });
    Fill(p.img, slit, Hex(0x1A1428));
    Stroke(p.img, dome, 1.3f, kOutline);
    Shape drum = Shape::RoundRect(cx - w * 0.42f, drumTop, w * 0.84f, h - drumTop - 2, 2);
    Wall(p.img, drum, L.wall, L.seed);
    WindowRow(p.img, L, cx - w * 0.38f, cx + w * 0.38f, drumTop + (h - drumTop) * 0.25f, 8, 12, 3, true);
    GroundShadow(p.img, cx, h - 2, w * 0.48f);
}

void DrawGreenhouse(Piece& p)
{
    float w = p.w, h = p.h;
    float eave = h * 0.42f;
    Shape glass = Poly({ 4, h - 2, 4, eave, w * 0.25f, 6, w * 0.75f, 6, w - 4, eave, w - 4, h - 2 });
    // The light goes down before the panes, which are only partly opaque, so it shines through
    // them.
    GlowSpot(p.img, w / 2, h * 0.6f, w * 0.55f, Hex(0xFFE2A0, 0.35f));
    FillV(p.img, glass, Hex(0x9AE0D0, 0.55f), Hex(0x3A7A70, 0.8f));
    // Plants behind the panes.
    for (int i = 0; i < 9; ++i) {
        // Nine plants spaced evenly from x = 10 to w - 10; dividing by 8 puts the last one exactly
        // at the right margin.
        float x = 10 + (w - 20) * float(i) / 8, r = 6 + 5 * Rand(p.look.seed, i);
        Fill(p.img, Shape::Circle(x, h - 10 - r * 0.6f, r), Hex(0x2E6A3A, 0.85f));
        Fill(p.img, Shape::Circle(x + 2, h - 14 - r * 0.6f, 1.8f), i % 2 ? Hex(0xF07A8A) : Hex(0xF2D050));
    }
    // The bars follow the plants, which is what puts the plants behind the glass.
    Stripes(p.img, glass, 14, 1.6f, Hex(0xE8F4F0, 0.9f), 4);
    Courses(p.img, glass, 16, 1.6f, Hex(0xE8F4F0, 0.9f), eave);
    Stroke(p.img, glass, 1.6f, Hex(0x1E2A30));
    Door(p.img, w / 2, h - 2, 12, 20, Hex(0x6A8A7A), false);
}

void DrawGate(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h;
    float wallTop = h * 0.4f;
    Shape wall = Shape::RoundRect(w * 0.18f, wallTop, w * 0.64f, h - wallTop - 2, 1);
    Wall(p.img, wall, L.wall, L.seed);
    Courses(p.img, wall, 8, 1, Shade(L.wall, 0.65f).Fade(0.45f), wallTop);
    Crenels(p.img, w * 0.18f, w * 0.82f, wallTop - 7, 7, 7, L.wall, L.seed);
    Shape gate = Arch(w / 2 - w * 0.1f, h * 0.55f, w * 0.2f, h * 0.45f - 2);
    // The glow and the bright fill come before the bars, so the grille stands dark against the
    // light from within.
    OuterGlow(p.img, gate, 10, kLampGlow);
    FillV(p.img, gate, Hex(0xFFD080), Hex(0xC06A28));
    Stripes(p.img, gate, 6, 1.5f, Hex(0x2A1A14), w / 2);
    Courses(p.img, gate, 7, 1.5f, Hex(0x2A1A14), h * 0.55f);
    Stroke(p.img, gate, 1.5f, kOutline);
    // The wall runs from 0.18 w to 0.82 w. The towers are drawn after it and overlap its ends,
    // which hides the seams and the outer battlements.
    for (float tx : { 4.0f, w * 0.82f - 4 }) {
        float tw = w * 0.18f + 4;
        Cone(p.img, tx + tw / 2, h * 0.3f, tw / 2 + 3, h * 0.22f, L.roof);
        Shape tower = Shape::RoundRect(tx, h * 0.3f - 1, tw, h * 0.7f - 1, 1);
        Wall(p.img, tower, L.wall, L.seed + 2);
        Window(p.img, L, tx + tw / 2 - 3, h * 0.42f, 6, 11, true);
        Window(p.img, L, tx + tw / 2 - 3, h * 0.66f, 6, 11, true);
    }
}

void DrawKeep(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h;
    float top = h * 0.16f;
    // A slim turret at its right shoulder.
    float tx = w * 0.7f, tw = w * 0.22f;
    Cone(p.img, tx + tw / 2, top - h * 0.02f, tw / 2 + 3, h * 0.14f, L.roof);
    Flag(p.img, tx + tw / 2, top - h * 0.16f, 14, Hex(0xD4A23A));
    WallRect(p.img, tx, top - h * 0.02f - 1, tw, h * 0.5f, Shade(L.wall, 0.92f), L.seed + 4);
    Window(p.img, L, tx + tw / 2 - 3, top + h * 0.06f, 6, 10, true);
    Shape keep = Shape::RoundRect(6, top, w * 0.7f, h - top - 2, 1);
    Wall(p.img, keep, L.wall, L.seed);
    Courses(p.img, keep, 9, 1, Shade(L.wall, 0.62f).Fade(0.45f), top);
    Crenels(p.img, 3, w * 0.7f + 9, top - 8, 8, 8, L.wall, L.seed + 1);
    Fill(p.img, Shape::RoundRect(3, top - 1, w * 0.7f + 6, 4, 1), Shade(L.wall, 0.85f));
    // A banner down its face.
    Shape banner = Poly({ w * 0.28f, top + 8, w * 0.48f, top + 8, w * 0.48f, top + h * 0.34f, w * 0.38f, top + h * 0.3f, w * 0.28f, top + h * 0.34f });
    FillV(p.img, banner, Hex(0x4A3A9A), Hex(0x2A2060));
    Fill(p.img, Shape::Star(w * 0.38f, top + h * 0.15f, 6, 2.6f, 5, 0), Hex(0xF2D060));
    Stroke(p.img, banner, 1, kOutline);
    WindowRow(p.img, L, 10, w * 0.7f, top + h * 0.45f, 7, 13, 3, true);
    WindowRow(p.img, L, 10, w * 0.7f, top + h * 0.64f, 7, 13, 2, true);
    Door(p.img, w * 0.38f, h - 2, 16, h * 0.16f, kWood);
    GroundShadow(p.img, w / 2, h - 2, w * 0.5f);
}

void DrawBalloon(Piece& p)
{
    float w = p.w, h = p.h, cx = w / 2;
    float r = w * 0.45f, cy = r + 3;
    std::vector<Point> pts;
    for (int i = 0; i <= 30; ++i) {
        // With y growing downwards the sweep runs from 0.8 pi at the lower left over the top to
        // 2.2 pi at the lower right. The gap at the bottom is for the neck, whose right point is
        // added before the left one so that the outline does not cross itself.
        float a = kPi * 0.8f + kPi * 1.4f * float(i) / 30;
        pts.push_back(Point { cx + r * std::cos(a), cy + r * std::sin(a) });
    }
    pts.push_back(Point { cx + r * 0.25f, cy + r * 1.35f });
    pts.push_back(Point { cx - r * 0.25f, cy + r * 1.35f });
    Shape env = Shape::Polygon(pts);
    Fill(p.img, env, Hex(0xD84A3A));
    // A stripe is r / 4 wide, so the offset of r / 8 centres one on the middle of the envelope.
    Stripes(p.img, env, r * 0.5f, r * 0.25f, Hex(0xF2C84A), cx - r * 0.125f);
    FillShape(p.img, env, Gradient::Radial(Point { cx - r * 0.4f, cy - r * 0.4f }, r * 1.8f, Hex(0xFFFFFF, 0.25f), Hex(0x000010, 0.4f)));
    Stroke(p.img, env, 1.4f, kOutline);
    float by = cy + r * 1.35f;
    Line(p.img, cx - r * 0.25f, by, cx - 6, h - 14, 1, Hex(0x3A2A20));
    Line(p.img, cx + r * 0.25f, by, cx + 6, h - 14, 1, Hex(0x3A2A20));
    GlowSpot(p.img, cx, by + 4, 10, Hex(0xFFB050, 0.8f));
    Shape basket = Shape::RoundRect(cx - 8, h - 14, 16, 12, 2);
    Wall(p.img, basket, Hex(0x9A6A3A), 3, 0.08f);
    Stripes(p.img, basket, 3, 1, Hex(0x4A3020, 0.6f), cx);
}

void DrawMast(Piece& p)
{
    float w = p.w, h = p.h, cx = w / 2;
    Color iron = Hex(0x4A4A62);
    Line(p.img, cx - w * 0.3f, h - 2, cx - 3, 20, 2.5f, iron);
    Line(p.img, cx + w * 0.3f, h - 2, cx + 3, 20, 2.5f, iron);
    for (float y = 28; y < h - 8; y += 20) {
        // T is how far down the legs a height lies: 0 at y = 20, 1 at h - 2. The half width grows
        // with it from 3 to 0.3 w, so the braces end on the legs. For w = 100 and h = 222, y = 48
        // gives t0 = 0.14 and a0 = 6.78. The loop does not run for heights up to 36, so h - 22 is
        // never 0 here.
        float t0 = (y - 20) / (h - 22), t1 = (y + 20 - 20) / (h - 22);
        float a0 = 3 + (w * 0.3f - 3) * t0, a1 = 3 + (w * 0.3f - 3) * std::min(1.0f, t1);
        // The last brace is cut at h - 2, and t1 is held to 1 to match, so it does not run past
        // the feet.
        Line(p.img, cx - a0, y, cx + a1, std::min(h - 2, y + 20), 1.3f, Shade(iron, 0.85f));
        Line(p.img, cx + a0, y, cx - a1, std::min(h - 2, y + 20), 1.3f, Shade(iron, 0.85f));
    }
    Fill(p.img, Shape::RoundRect(cx - 12, 18, 24, 5, 1), iron);
    Line(p.img, cx, 18, cx, 6, 2, iron);
    GlowSpot(p.img, cx, 6, 16, Hex(0xFF6A5A, 0.8f));
    Fill(p.img, Shape::Circle(cx, 6, 3), Hex(0xFFD0C0));
}

void DrawWaterTower(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h, cx = w / 2;
    float tankTop = h * 0.14f, tankBottom = h * 0.5f;
    // The legs lean outwards by 4 pixels, the side chosen by which half they stand in. They start
    // at the tank's bottom edge and are drawn before the tank.
    for (float lx : { cx - w * 0.32f, cx + w * 0.32f, cx - w * 0.12f, cx + w * 0.12f })
        Line(p.img, lx, tankBottom, lx + (lx < cx ? -4 : 4), h - 2, 3, Hex(0x3A2A2A));
    Line(p.img, cx - w * 0.32f, tankBottom + 10, cx + w * 0.34f, h - 20, 1.4f, Hex(0x3A2A2A));
    Line(p.img, cx + w * 0.32f, tankBottom + 10, cx - w * 0.34f, h - 20, 1.4f, Hex(0x3A2A2A));
    Shape tank = Shape::RoundRect(cx - w * 0.4f, tankTop, w * 0.8f, tankBottom - tankTop, 6);
    Wall(p.img, tank, L.wall, L.seed);
    // The shading is a second fill over the plain wall. The hoops come after it, so they keep
    // their colour across the tank.
    FillH(p.img, tank, Hex(0xFFFFFF, 0.0f), Hex(0x000010, 0.35f));
    Courses(p.img, tank, 10, 2, Shade(L.trim, 0.8f), tankTop + 4);
    Dome(p.img, cx, tankTop + 1, w * 0.42f, h * 0.08f, L.roof);
    Line(p.img, cx + w * 0.2f, tankBottom, cx + w * 0.2f, h - 2, 1.2f, Hex(0x6A5A4A));
    Lantern(p.img, cx - w * 0.42f, tankBottom - 6, 3, Hex(0xFFCF70));
}

void DrawForge(Piece& p)
{
    Look& L = p.look;
    float w = p.w, h = p.h;
    // The chimney behind, glowing at its mouth and throwing sparks.
    float chx = w * 0.72f, chw = w * 0.12f;
    WallRect(p.img, chx, h * 0.1f, chw, h * 0.9f - 2, Shade(L.wall, 0.85f), L.seed + 9);
    Courses(p.img, Shape::RoundRect(chx, h * 0.1f, chw, h * 0.9f - 2, 1), 6, 1, Shade(L.wall, 0.55f).Fade(0.6f), 0);
    GlowSpot(p.img, chx + chw / 2, h * 0.1f, 22, Hex(0xFF8A3A, 0.7f));
    // Sparks use the random numbers 0 to 6 for x and 10 to 16 for height, so the two do not move
    // together.
    for (int i = 0; i < 7; ++i)
        Fill(p.img, Shape::Circle(chx + chw / 2 + (Rand(L.seed, i) - 0.5f) * 18, h * 0.1f - 3 - Rand(L.seed, 10 + i) * 10, 1.2f),
            Hex(0xFFD27A));
    float eave = h * 0.42f;
    // The workshop takes the left 70 per cent of the picture. The chimney starts at 72 per cent,
    // just clear of its wall.
    Gable(p.img, 4, w * 0.7f, eave, eave - h * 0.2f, 4, L.roof);
    Shape body = Shape::RoundRect(6, eave - 1, w * 0.7f - 8, h - eave - 1, 1);
    Wall(p.img, body, L.wall, L.seed);
    Courses(p.img, body, 8, 1, Shade(L.wall, 0.6f).Fade(0.45f), eave);
    // The open hearth: fire light, and the anvil dark against it.
    Shape mouth = Arch(w * 0.1f, h * 0.56f, w * 0.34f, h * 0.44f - 2);
    OuterGlow(p.img, mouth, 16, Hex(0xFF9040, 0.45f));
    FillV(p.img, mouth, Hex(0xFFE2A0), Hex(0xD04A1A));
    // The anvil stands at 0.27 w, the middle of a hearth that starts at 0.1 w and is 0.34 w wide.
    // It is painted after the fire so that it shows as a dark shape.
    float ax = w * 0.27f, ay = h - 10;
    Fill(p.img, Poly({ ax - 12, ay - 10, ax + 12, ay - 10, ax + 7, ay - 5, ax + 3, ay - 5, ax + 4, ay, ax - 4, ay, ax - 3, ay - 5,
        ax - 9, ay - 6 }), Hex(0x1A1218));
    Stroke(p.img, mouth, 1.4f, kOutline);
    Window(p.img, L, w * 0.52f, h * 0.58f, 9, 13, false, 1);
    // A horseshoe on a board under the eave.
    Shape board = Shape::RoundRect(w * 0.47f, eave + 6, 16, 11, 2);
    FillV(p.img, board, Hex(0xB8844A), Hex(0x70482A));
    Stroke(p.img, board, 1, kOutline);
    Shape shoe = Shape::Circle(w * 0.47f + 8, eave + 11.5f, 3.4f);
    StrokeShape(p.img, shoe, 1.4f, Gradient::Solid(Hex(0xD8D8E0)));
    GroundShadow(p.img, w * 0.4f, h - 2, w * 0.42f);
}

void DrawLanternTree(Piece& p)
{
    float w = p.w, h = p.h, cx = w / 2;
    Line(p.img, cx, h - 2, cx - 2, h * 0.45f, 9, Hex(0x2E2018));
    Line(p.img, cx - 2, h * 0.55f, cx - w * 0.25f, h * 0.35f, 4, Hex(0x2E2018));
    Line(p.img, cx, h * 0.5f, cx + w * 0.22f, h * 0.32f, 4, Hex(0x2E2018));
    Color leaf = p.look.wall;
    for (int i = 0; i < 7; ++i) {
        // The angles run from 1.05 pi to 1.95 pi, the upper half circle as y grows downwards, so
        // the seven crowns fan out over the trunk.
        float a = kPi * (1.05f + 0.9f * float(i) / 6);
        float bx = cx + std::cos(a) * w * 0.3f, by = h * 0.36f + std::sin(a) * h * 0.22f;
        Shape crown = Shape::Circle(bx, by, w * 0.2f);
        FillShape(p.img, crown, Gradient::Radial(Point { bx - w * 0.07f, by - w * 0.08f }, w * 0.3f, Shade(leaf, 1.15f), Shade(leaf, 0.5f)));
        Speckle(p.img, crown, 0.25f, 5, p.look.seed + uint32_t(i));
    }
    const Color lights[] = { Hex(0xFF6A5A), Hex(0xFFD060), Hex(0x7AD0FF), Hex(0xB88AFF), Hex(0x8AF09A) };
    for (int k = 0; k < 14; ++k) {
        float x = cx + (Rand(p.look.seed, k) - 0.5f) * w * 0.8f;
        // The numbers for y start at 50, well clear of the 0 to 13 used for x, so the lanterns do
        // not line up along a diagonal.
        float y = h * 0.25f + Rand(p.look.seed, 50 + k) * h * 0.35f;
        Line(p.img, x, y - 8, x, y - 3, 1, Hex(0x2A2030));
        Lantern(p.img, x, y, 2.8f, lights[k % 5]);
    }
}

void DrawGarden(Piece& p)
{
    float w = p.w, h = p.h;
    // A gazebo on the right, hedges and flowers on the left.
    float gx = w * 0.72f, gw = w * 0.34f;
    Shape roof = Poly({ gx - gw / 2 - 4, h * 0.42f, gx, h * 0.12f, gx + gw / 2 + 4, h * 0.42f });
    // The posts, the glow and the lantern are drawn before the roof is filled, so the roof covers
    // the tops of the posts.
    for (float x : { gx - gw / 2 + 2, gx + gw / 2 - 2, gx })
        Line(p.img, x, h * 0.42f, x, h - 4, 2.5f, Hex(0xE6DCC8));
    GlowSpot(p.img, gx, h * 0.62f, gw * 0.6f, Hex(0xFFB457, 0.35f));
    Lantern(p.img, gx, h * 0.5f, 3.5f, Hex(0xFFCF70));
    FillH(p.img, roof, Shade(p.look.roof, 1.3f), Shade(p.look.roof, 0.7f));
    Stroke(p.img, roof, 1.3f, kOutline);
    Fill(p.img, Shape::RoundRect(gx - gw / 2 - 2, h - 6, gw + 4, 4, 1), Hex(0xB8AE98));
    for (int i = 0; i < 3; ++i) {
        // The hedges are 0.16 w wide at a step of 0.18 w, leaving a narrow gap between them.
        float x0 = 4 + float(i) * w * 0.18f;
        Shape hedge = Shape::RoundRect(x0, h * 0.62f, w * 0.16f, h * 0.38f - 2, 6);
        FillV(p.img, hedge, Shade(p.look.wall, 1.3f), Shade(p.look.wall, 0.6f));
        Speckle(p.img, hedge, 0.3f, 4, p.look.seed + uint32_t(i));
        Stroke(p.img, hedge, 1.1f, kOutline);
        // The factor of 9 is larger than the five flowers of a hedge, so no two hedges share a
        // number; y uses numbers from 90 up, apart from those for x.
        for (int k = 0; k < 5; ++k)
            Fill(p.img, Shape::Circle(x0 + 4 + Rand(p.look.seed, i * 9 + k) * (w * 0.16f - 8), h * 0.62f + 3 + Rand(p.look.seed, 90 + i * 9 + k) * 10, 1.8f),
                k % 2 ? Hex(0xF08AA8) : Hex(0xF6E08A));
    }
}

// ---------------------------------------------------------------------------
// The ghost

// The blueprint of a picture: faint fill, grid, dashed outline, inner lines.
Image Blueprint(const Image& after)
{
    const int w = after.Width(), h = after.Height();
    // Points outside the picture count as not solid, so a piece that touches the border still gets
    // an outline there. Soft parts such as glows fall out wherever their value is 0.6 or less.
    auto solid = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && after.At(x, y).a > 0.6f;
    };
    // Coordinates are clamped so that the differences taken at the border read the nearest pixel,
    // not one outside the image. The factor of 1.5 gives full weight from two thirds upwards.
    auto lum = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        const Color& c = after.At(x, y);
        return (0.3f * c.r + 0.59f * c.g + 0.11f * c.b) * std::min(1.0f, c.a * 1.5f);
    };
    const Color fill = Hex(0x2A4C8C, 0.26f);
    const Color grid = Hex(0x8CB8FF, 0.10f);
    const Color line = Hex(0xA8CCFF, 0.62f);
    const Color inner = Hex(0x9CC0FF, 0.22f);
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!solid(x, y))
                continue;
            bool edge = false;
            // A solid pixel is an edge if any of its eight neighbours is not solid; the search
            // stops at the first one found.
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = !solid(x + dx, y + dy);
            if (edge) {
                // The dashes repeat every 12 steps of x + y: sums 0 to 7 are bright, 8 to 11
                // faint. A sum of 5 gives 5 / 4 = 1, bright; 9 gives 2, faint.
                bool dash = ((x + y) / 4) % 3 != 2;
                out.Blend(x, y, line, dash ? 1.0f : 0.35f);
                continue;
            }
            out.Blend(x, y, fill);
            // The grid is counted from the picture's own corner, not from the piece, and touches
            // solid pixels only.
            if (x % 10 == 0 || y % 10 == 0)
                out.Blend(x, y, grid);
            // The change of brightness across the pixel, sideways and up and down. Below 0.12
            // nothing is drawn; above it the stroke grows until it is full at 0.37, so a value of
            // 0.22 gives 0.4.
            float gx = lum(x + 1, y) - lum(x - 1, y), gy = lum(x, y + 1) - lum(x, y - 1);
            float g = std::sqrt(gx * gx + gy * gy);
            if (g > 0.12f)
                out.Blend(x, y, inner, std::min(1.0f, (g - 0.12f) * 4));
        }
    return out;
}

using DrawFn = void (*)(Piece&);

const std::map<std::string, DrawFn>& Kinds()
{
    // Built on the first call and kept. A new kind needs its draw function and an entry here, or
    // MakeCity() rejects it as unknown.
    static const std::map<std::string, DrawFn> kinds = {
        { "house", DrawHouse }, { "terrace", DrawTerrace }, { "hall", DrawHall }, { "chapel", DrawChapel },
        { "tower", DrawTower }, { "windmill", DrawWindmill }, { "sails", DrawSails }, { "bridge", DrawBridge },
        { "fountain", DrawFountain }, { "market", DrawMarket }, { "tent", DrawTent }, { "crane", DrawCrane },
        { "wagon", DrawWagon }, { "lamp", DrawLamp }, { "glow", DrawGlow },
        { "trees", DrawTrees }, { "harbour", DrawHarbour }, { "observatory", DrawObservatory },
        { "greenhouse", DrawGreenhouse }, { "gate", DrawGate }, { "keep", DrawKeep }, { "balloon", DrawBalloon },
        { "mast", DrawMast }, { "watertower", DrawWaterTower }, { "forge", DrawForge },
        { "lanterntree", DrawLanternTree }, { "garden", DrawGarden }, { "land", DrawLand },
        { "mountains", DrawMountains }, { "moon", DrawMoon },
    };
    return kinds;
}

} // namespace

std::vector<std::string> CityOutputs(const TiXmlElement* e, const std::string& folder)
{
    std::vector<std::string> out;
    // These are the two attributes under which MakeCity() writes its pictures, joined to the
    // folder in the same way. If one function changes, the other must follow, or the list no
    // longer matches the files.
    for (const char* attr : { "file", "before" })
        if (const char* name = e->Attribute(attr))
            out.push_back(JoinGameName(folder, name));
    return out;
}

bool MakeCity(Attrs& a, const RecipeItem& item, const BakeContext& ctx)
{
    std::string file = a.Need("file");
    // The ghost is optional: without this name only the piece itself is written.
    std::string before = a.Text("before");
    std::string kind = a.Need("kind");
    int w = a.Int("w", 0), h = a.Int("h", 0);
    Look look;
    look.seed = uint32_t(a.Int("seed", 1));
    look.lit = a.Float("lit", 0.75f);
    look.wall = a.Colour("wall", Hex(0x6E6480));
    look.roof = a.Colour("roof", Hex(0x3A3858));
    look.trim = a.Colour("trim", Hex(0xB8A890));
    // Checked before the image is created. Since the default is 0, a recipe that leaves out w or h
    // fails here as well.
    if (w <= 0 || h <= 0 || w > 2048 || h > 2048) {
        a.Error("needs a size w, h of 1..2048");
        return false;
    }
    auto it = Kinds().find(kind);
    if (it == Kinds().end()) {
        a.Error("unknown kind \"" + kind + "\"");
        return false;
    }
    Image img(w, h);
    // The piece holds references, so the image, the attributes and the look must stay alive while
    // it is drawn. The draw function reads the attributes of its own kind through it.
    Piece p { img, a, look, float(w), float(h) };
    it->second(p);
    auto write = [&](const std::string& name, const Image& picture) {
        std::vector<uint8_t> rgba = picture.ToRgba8();
        std::vector<uint8_t> png = EncodePng(picture.Width(), picture.Height(), rgba.data());
        // An empty result from the encoder counts as a failure and is tested first, so no empty
        // file is written.
        if (png.empty() || !WriteFile(ctx.OutputPath(JoinGameName(item.file->Folder(), name)), png.data(), png.size())) {
            a.Error("cannot write " + name);
            return false;
        }
        return true;
    };
    bool ok = write(file, img);
    // The ghost is derived from the finished picture, so it has to come after drawing. Its write
    // stands before "&& ok" so that it is still tried, and its own error reported, when the first
    // write failed.
    if (!before.empty())
        ok = write(before, Blueprint(img)) && ok;
    return ok;
}

} // namespace bake
