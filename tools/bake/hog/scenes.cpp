/*
 * Paints the study and harbour backgrounds by laying filled shapes, furniture and props straight
 * onto the caller's image, from the far wall or sky to the nearest things. Later calls cover
 * earlier ones, so the order of the statements is the depth of the scene. DrawHogScene picks the
 * theme, runs its back painter unless only the front is wanted, then its front painter, and
 * darkens the edges of a full picture last. Positions are mostly literal pixels for a 1366 by 768
 * canvas; only the wide bands and some loops follow the image's real width.
 */
#include "tools/bake/hog/scenes.h"

#include <cmath>
#include <tuple>

#include "tools/bake/hog/objects.h"
#include "tools/bake/hog/scene_parts.h"

namespace bake::hog {

namespace {

constexpr float kPi = 3.14159265358979f;

// A prop drawn from the object library at a place, upright.
void Prop(Image& img, const char* kind, float cx, float cy, float size)
{
    // The pen's box starts half a size up and left of the centre, so the candle at (830, 400) with
    // size 70 gets the box from (795, 365) to (865, 435).
    Pen pen(img, cx - size / 2, cy - size / 2, size);
    DrawObject(kind, pen);
}

// ---------------------------------------------------------------------------
// The study: shelves of books, a window at dusk, a desk, a dresser, a rug.

void StudyBack(Image& img, uint32_t seed)
{
    Pen p(img, 0, 0, 100);
    // This one generator is handed from part to part, so adding, removing or moving a call that
    // draws from it changes the look of the random parts after it. The wallpaper, planks and
    // paintings take their own seeds and are not disturbed.
    Dice dice(seed);
    const float W = float(img.Width());

    Wallpaper(img, Rect{0, 0, W, 560}, Hex(0x3A5A4C), Hex(0xC8A860, 0.45f), seed);
    // The panelling runs down to 562, two pixels past the floor's start at 560; the floor and then
    // the dark strip from 556 to 564 are drawn later and hide the seam.
    Planks(img, Rect{0, 470, W, 92}, Hex(0x6A4326), 200, seed + 1, true);
    FillShape(img, Shape::RoundRect(0, 462, W, 12, 0), Gradient::Vertical(Rect{0, 462, W, 12}, Hex(0x9A6A3A), Hex(0x5A3418)));
    for (float x = 30; x < W; x += 200)
        StrokeShape(img, Shape::RoundRect(x, 488, 160, 58, 4), 3, Gradient::Solid(Hex(0x4A2A14, 0.8f)));
    Planks(img, Rect{0, 560, W, 208}, Hex(0x8A5A30), 34, seed + 2);
    FillShape(img, Shape::RoundRect(0, 556, W, 8, 0), Gradient::Solid(Hex(0x3A2210)));

    // The window at dusk with its curtains and its sill.
    Rect win{450, 60, 300, 296};
    p.Part(Shape::RoundRect(win.x - 14, win.y - 14, win.w + 28, win.h + 28, 4), Hex(0x7A4A22));
    FillShape(img, Shape::RoundRect(win.x, win.y, win.w, win.h, 0),
        Gradient::Vertical(win, Hex(0x1E2E5A), Hex(0xE88A5A)).Stop(0.6f, Hex(0x7A5A8A)));
    Starfield(img, Rect{win.x, win.y, win.w, win.h * 0.5f}, 40, 2.0f, Hex(0xFFFFFF), seed);
    FillShape(img, Shape::Circle(win.x + 220, win.y + 70, 26), Gradient::Solid(Hex(0xFFF4D0)));
    // A second circle, moved 12 right and 8 up and painted dark blue, bites into the moon and
    // leaves a crescent at its lower left.
    FillShape(img, Shape::Circle(win.x + 232, win.y + 62, 22), Gradient::Solid(Hex(0x263462)));
    // Five overlapping peaks, each 7 pixels taller than the one before. The outer ones run from
    // 440 to 800, past the pane's 450 to 750, into the strips where the curtains are drawn later.
    for (float k = 0; k < 5; ++k) {
        float x = win.x + k * 70 - 10;
        FillShape(img, Shape::Polygon({{x, win.y + win.h}, {x + 40, win.y + win.h - 60 - k * 7}, {x + 80, win.y + win.h}}),
            Gradient::Solid(Hex(0x2A2038)));
    }
    // The glazing bars come after the sky and the hills so that they cross in front of them.
    p.Flat(Shape::RoundRect(win.x + win.w / 2 - 5, win.y, 10, win.h, 0), Hex(0x7A4A22));
    p.Flat(Shape::RoundRect(win.x, win.y + win.h / 2 - 5, win.w, 10, 0), Hex(0x7A4A22));
    p.Part(Shape::RoundRect(win.x - 30, win.y + win.h + 8, win.w + 60, 18, 3), Hex(0x9A6A3A));
    // Things on the sill use 364, the sill's top: 60 + 296 + 8. This number and the curtains'
    // places are not computed from win, so they must be moved by hand along with it.
    PottedPlant(p, 690, 364, 56, dice);
    Jar(p, 655, 364, 22, 26, Hex(0x7AB0C8));
    Box(p, 580, 364, 36, 20, Hex(0x4A6A8A));
    Curtain(p, 380, 30, 120, 400, Hex(0x9A2A2E), true);
    Curtain(p, 700, 30, 120, 400, Hex(0x9A2A2E), false);
    p.Part(Shape::RoundRect(360, 22, 480, 14, 7), Hex(0xC89A3A));

    // Paintings and a wall shelf right of the window.
    Painting(p, 890, 36, 170, 124, seed + 3);
    Painting(p, 1080, 56, 100, 110, seed + 4);
    p.Part(Shape::RoundRect(872, 212, 316, 12, 3), Hex(0x8A5428));
    for (float x : {900.0f, 1160.0f})
        p.Part(Shape::Polygon({{x - 8, 224}, {x + 8, 224}, {x, 244}}), Hex(0x6A3A1C));
    // A plate is placed by its centre, not its bottom, so its y is the shelf's top less the
    // radius: 212 - 22 = 190 here, and 212 - 24 = 188 for the other one.
    Plate(p, 900, 190, 22, Hex(0x3A6AB0));
    Bottles(p, dice, 930, 212, 4);
    Owl(p, 1030, 212, 48, Hex(0x9A7A5A));
    Jar(p, 1075, 212, 24, 30, Hex(0xC8A040));
    Plate(p, 1120, 188, 24, Hex(0xB8402E));
    Jar(p, 1160, 212, 20, 24, Hex(0x8A6AB0));

    // The bookcase.
    p.Part(Shape::RoundRect(18, 70, 322, 520, 4), Hex(0x6A3A1C));
    FillShape(img, Shape::RoundRect(34, 86, 290, 490, 2), Gradient::Vertical(Rect{34, 86, 290, 490}, Hex(0x2A160A), Hex(0x3A2010)));
    p.Part(Shape::RoundRect(20, 58, 318, 16, 4), Hex(0x8A5428));
    // The things on top of the bookcase stand on 58, the upper edge of its top board.
    Jar(p, 60, 58, 30, 30, Hex(0x9A6AB0));
    Box(p, 100, 58, 50, 24, Hex(0x8A3A2A));
    Owl(p, 190, 58, 46, Hex(0xB89A6A));
    Bottles(p, dice, 226, 58, 3);
    PottedPlant(p, 300, 58, 64, dice);
    // Shelf 1.
    BookRow(p, dice, 38, 200, 175, 80);
    Jar(p, 222, 175, 30, 40, Hex(0x6AA8C8));
    Bottles(p, dice, 244, 175, 4);
    p.Part(Shape::RoundRect(30, 175, 298, 14, 2), Hex(0x8A5428));
    // Shelf 2: books with a gap.
    BookRow(p, dice, 38, 150, 290, 92);
    BookStack(p, dice, 200, 290, 3, 70);
    BookRow(p, dice, 238, 322, 290, 92);
    p.Part(Shape::RoundRect(30, 290, 298, 14, 2), Hex(0x8A5428));
    // Shelf 3.
    Globe(p, 76, 405, 80);
    BookRow(p, dice, 120, 322, 405, 92);
    p.Part(Shape::RoundRect(30, 405, 298, 14, 2), Hex(0x8A5428));
    // Shelf 4.
    BookRow(p, dice, 38, 150, 520, 88);
    Box(p, 170, 520, 44, 22, Hex(0xC89A3A));
    BookRow(p, dice, 226, 262, 520, 88);
    Vase(p, 294, 520, 66, Hex(0x3A6AA0), dice);
    p.Part(Shape::RoundRect(30, 520, 298, 14, 2), Hex(0x8A5428));
    // These stand on the bookcase's floor at 86 + 490 = 576; the yarn is placed by its centre, 562
    // + 14. Only 42 pixels are free under the last board.
    BookStack(p, dice, 90, 576, 3, 80);
    Yarn(p, 170, 562, 14, Hex(0xC85A8A));
    Box(p, 230, 576, 60, 30, Hex(0x5A7A4A));

    // The dresser with its clutter.
    p.Part(Shape::RoundRect(920, 300, 260, 310, 6), Hex(0x7A4422));
    // Three drawers, 92 apart and 78 high. The knob sits in the middle of each: 936 + 228 / 2 =
    // 1050 across and 326 + 78 / 2 = 365 down for the first.
    for (int row = 0; row < 3; ++row) {
        p.Part(Shape::RoundRect(936, 326 + float(row) * 92, 228, 78, 4), Hex(0x8E5630));
        p.Part(Shape::Circle(1050, 365 + float(row) * 92, 7), Hex(0xD8B050));
    }
    p.Part(Shape::RoundRect(908, 290, 284, 16, 4), Hex(0xA06A3A));
    Vase(p, 1150, 290, 86, Hex(0xC8502E), dice);
    BookStack(p, dice, 1060, 290, 4, 70);
    Jar(p, 940, 290, 24, 30, Hex(0xB8A040));
    Box(p, 1090, 230, 44, 20, Hex(0x5A8A6A));
    Envelope(p, 1020, 280, 36, -0.2f);

    // The desk under the window, with what is on it.
    p.Part(Shape::RoundRect(396, 462, 24, 180, 3), Hex(0x5A3418));
    p.Part(Shape::RoundRect(840, 462, 24, 180, 3), Hex(0x5A3418));
    p.Part(Shape::RoundRect(410, 470, 440, 100, 4), Hex(0x7A4422));
    for (float x : {430.0f, 640.0f})
        p.Part(Shape::RoundRect(x, 484, 190, 70, 4), Hex(0x8E5630));
    p.Part(Shape::Circle(525, 519, 6), Hex(0xD8B050));
    p.Part(Shape::Circle(735, 519, 6), Hex(0xD8B050));
    p.Part(Shape::RoundRect(380, 444, 500, 26, 5), Hex(0xA06A3A));
    BookStack(p, dice, 438, 444, 4, 66);
    Papers(p, dice, 690, 440, 4);
    Scroll(p, 540, 590, 444, 7);
    p.Part(Shape::RoundRect(590, 418, 34, 26, 8), Hex(0x22263A));
    p.Part(Shape::RoundRect(597, 410, 20, 10, 3), Hex(0x22263A));
    Pencils(p, 760, 444, 50);
    Bowl(p, dice, 560, 436, 48, Hex(0x3A6AB0));
    // The warm glow at the end of this function is centred 20 pixels above this candle's centre;
    // move the two together.
    Prop(img, "candle", 830, 400, 70);
    Envelope(p, 640, 436, 30, 0.3f);

    // The floor: a trunk, a stool, the rug, the basket.
    Trunk(p, 24, 760, 150, 86);
    // The books lie on the trunk's lid: 760 - 86 = 674.
    BookStack(p, dice, 96, 674, 2, 90);
    p.Part(Shape::RoundRect(200, 690, 12, 70, 2), Hex(0x5A3418));
    p.Part(Shape::RoundRect(270, 690, 12, 70, 2), Hex(0x5A3418));
    p.Part(Shape::Ellipse(240, 688, 62, 14), Hex(0x8E5630));
    Rug(p, 680, 690, 390, 62, Hex(0x8A2A3A), Hex(0xD8A84A));
    Cat(p, 540, 700, 110, Hex(0x9A9AA8));
    Yarn(p, 980, 700, 22, Hex(0x6A9AD0));
    // The loose thread starts just outside the ball, about 23 pixels from its centre against a
    // radius of 22, and has the same colour, so it seems to unwind from it.
    p.Line(1000, 712, 1060, 740, 1.6f, Hex(0x6A9AD0));
    Yarn(p, 860, 736, 16, Hex(0xE0A040));
    Plate(p, 440, 736, 18, Hex(0x4E9A3C));
    Papers(p, dice, 900, 690, 2);
    BookStack(p, dice, 360, 736, 2, 60);
    p.Part(Shape::Polygon({{1040, 640}, {1170, 640}, {1150, 740}, {1060, 740}}), Hex(0xB88A4A));
    for (float x = 1058; x < 1160; x += 14)
        p.Line(x, 646, x - 2, 734, 1.5f, Hex(0x7A5A2A));
    for (auto [x, y] : {std::pair{1070.0f, 628.0f}, {1110.0f, 622.0f}, {1146.0f, 630.0f}})
        p.Part(Shape::Ellipse(x, y, 28, 14), Hex(0x8A5A30));

    // The glows are painted after the furniture so that they tint it too: one by the candle, one
    // near the middle of the window. Their low alpha keeps the details readable.
    GlowSpot(img, 830, 380, 260, Hex(0xFFB060, 0.10f));
    GlowSpot(img, 600, 220, 420, Hex(0xFFC890, 0.06f));
}

// What stands in front of the study's hiding places.
void StudyFront(Image& img, uint32_t seed)
{
    Pen p(img, 0, 0, 100);
    // The front has a generator of its own, so its plant does not depend on how many numbers the
    // back drew. It therefore looks the same in the full picture and in the front-only layer,
    // which must match for the cut-outs to fit.
    Dice dice(seed + 100);
    PottedPlant(p, 960, 292, 54, dice);           // before the hourglass
    Book(p, 168, 290, 18, 60, Hex(0x2E4E7E), 20); // leaning over the key
    Yarn(p, 648, 724, 15, Hex(0xE05A5A));          // by the watch
    Envelope(p, 712, 444, 32, -0.15f);            // over the magnifier's handle
    Plate(p, 272, 682, 14, Hex(0xB8402E));         // beside the glasses
}

// ---------------------------------------------------------------------------
// The harbour: a market on the quay, the sea, boats and gulls.

void HarbourBack(Image& img, uint32_t seed)
{
    Pen p(img, 0, 0, 100);
    Dice dice(seed);
    const float W = float(img.Width());

    FillShape(img, Shape::RoundRect(0, 0, W, 330, 0), Gradient::Vertical(Rect{0, 0, W, 330}, Hex(0x5A9AD8), Hex(0xCFE6F2)));
    GlowSpot(img, 980, 90, 200, Hex(0xFFF2C0, 0.35f));
    FillShape(img, Shape::Circle(980, 90, 46), Gradient::Solid(Hex(0xFFF6D0)));
    for (int k = 0; k < 6; ++k)
        Cloud(p, dice.Range(40, W - 40), dice.Range(40, 180), dice.Range(70, 130), 0.9f);
    // Far shore with a lighthouse and a town.
    FillShape(img, Shape::Polygon({{0, 300}, {160, 262}, {300, 280}, {420, 250}, {620, 290}, {620, 320}, {0, 320}}),
        Gradient::Solid(Hex(0x7A9A86)));
    for (int k = 0; k < 7; ++k) {
        // The houses step up by 0, 6 and 12 pixels in turn, and dy moves wall and roof together.
        // The roof reaches 4 pixels past the wall on both sides and overlaps its top by 2.
        float x = 240 + float(k) * 48, dy = float(k % 3) * 6;
        FillShape(img, Shape::RoundRect(x, 270 - dy, 34, 40, 0), Gradient::Solid(Hex(k % 2 ? 0xE8D8C0 : 0xD8B8A0)));
        FillShape(img, Shape::Polygon({{x - 4, 272 - dy}, {x + 17, 256 - dy}, {x + 38, 272 - dy}}), Gradient::Solid(Hex(0xA85A3A)));
    }
    p.Part(Shape::Polygon({{120, 285}, {150, 285}, {144, 200}, {126, 200}}), Hex(0xF2F0E8));
    p.Flat(Shape::RoundRect(126, 228, 18, 12, 0), Hex(0xCC3328));
    p.Flat(Shape::RoundRect(124, 256, 22, 12, 0), Hex(0xCC3328));
    p.Part(Shape::RoundRect(122, 186, 26, 16, 3), Hex(0x40404C));
    // The sea, its boats and gulls.
    FillShape(img, Shape::RoundRect(0, 310, W, 150, 0), Gradient::Vertical(Rect{0, 310, W, 150}, Hex(0x3A7AB0), Hex(0x1E4E7A)));
    for (int k = 0; k < 70; ++k) {
        float x = dice.Range(0, W), y = dice.Range(320, 450);
        p.Line(x, y, x + dice.Range(20, 50), y, 2, Hex(0xFFFFFF, 0.35f));
    }
    for (auto [x, s] : {std::pair{720.0f, 150.0f}, {1080.0f, 110.0f}, {560.0f, 70.0f}}) {
        // Hanging the box 85 percent above y 384 puts the same point of the boat on that line at
        // any size: for s = 150 the box starts at 384 - 127.5 = 256.5.
        Pen bp(img, x - s / 2, 384 - s * 0.85f, s);
        DrawObject("sailboat", bp);
    }
    for (int k = 0; k < 6; ++k)
        Gull(p, dice.Range(300, 1150), dice.Range(50, 230), dice.Range(10, 18));
    Buoy(p, 640, 420, 12);
    Buoy(p, 980, 400, 10);

    // The quay.
    Planks(img, Rect{0, 440, W, 328}, Hex(0x9A7048), 40, seed + 1);
    FillShape(img, Shape::RoundRect(0, 436, W, 12, 0), Gradient::Solid(Hex(0x4A3018)));
    for (float x = 60; x < W; x += 240) {
        p.Part(Shape::RoundRect(x, 400, 26, 60, 4), Hex(0x6A4828));
        p.Part(Shape::Ellipse(x + 13, 400, 13, 5), Hex(0x8A6440));
    }
    // The two strings meet at (888, 286), on the middle line of the pole that is drawn near the
    // end of this function, from x 880 to 896.
    Bunting(p, 460, 250, 888, 286, 40, 9);
    Bunting(p, 888, 286, 1190, 250, 30, 6);

    // The fruit stall on the left.
    p.Part(Shape::RoundRect(40, 250, 14, 320, 2), Hex(0x6A4020));
    p.Part(Shape::RoundRect(420, 250, 14, 320, 2), Hex(0x6A4020));
    p.Part(Shape::Polygon({{20, 250}, {454, 250}, {470, 330}, {4, 330}}), Hex(0xF2ECE0));
    for (int k = 0; k < 8; k += 2) {
        // The awning widens downwards, so a stripe takes the same eighth of both edges: for k = 2
        // it goes from 128.5 to 182.75 at the top and from 120.5 to 178.75 at the bottom. Skipping
        // odd k lets the pale cloth show between.
        float x0 = 20 + 434 * float(k) / 8, x1 = 20 + 434 * float(k + 1) / 8;
        float b0 = 4 + 466 * float(k) / 8, b1 = 4 + 466 * float(k + 1) / 8;
        p.Flat(Shape::Polygon({{x0, 252}, {x1, 252}, {b1, 328}, {b0, 328}}), Hex(0x2E7AB8));
    }
    for (int k = 0; k < 9; ++k)
        p.Part(Shape::Circle(4 + 466 * float(k) / 8.5f + 26, 330, 26), k % 2 ? Hex(0xF2ECE0) : Hex(0x2E7AB8));
    // Strings of onions and garlic hung from the awning.
    for (float x : {90.0f, 380.0f}) {
        p.Line(x, 352, x, 430, 2, Hex(0x8A6A40));
        for (int k = 0; k < 4; ++k)
            p.Part(Shape::Circle(x + (k % 2 ? 6.0f : -6.0f), 372 + float(k) * 16, 9), k % 2 ? Hex(0xC87A3A) : Hex(0xF2E8D0));
    }
    p.Part(Shape::RoundRect(30, 470, 420, 100, 4), Hex(0x8A5A30));
    Crate(p, 40, 420, 130, 60, Hex(0xC8985A));
    Crate(p, 180, 420, 130, 60, Hex(0xB8884A));
    Crate(p, 320, 420, 120, 60, Hex(0xC8985A));
    // The fruit is drawn after its crate and starts 12 pixels below the crate's top at 420, so it
    // covers the rim. The centres are the crates' own, such as 40 + 130 / 2 = 105.
    FruitPile(p, dice, 105, 432, 120, {Hex(0xF08A24), Hex(0xF6A030)}, 13);
    FruitPile(p, dice, 245, 432, 120, {Hex(0x8AC03A), Hex(0xC8D040)}, 13);
    FruitPile(p, dice, 380, 432, 110, {Hex(0x7A3A8A), Hex(0x5A2A6A)}, 11);
    p.Part(Shape::RoundRect(60, 500, 160, 50, 4), Hex(0xF2E4C0));
    p.Part(Shape::RoundRect(250, 500, 170, 50, 4), Hex(0xF2E4C0));
    for (int k = 0; k < 4; ++k) {
        Basket(p, 100 + float(k) * 90, 566, 60, 26);
        // The pile starts at the basket's rim: 566 - 26 = 540.
        FruitPile(p, dice, 100 + float(k) * 90, 540, 44, {Hex(k % 2 ? 0xD8302A : 0xF6D040), Hex(0x8AC03A)}, 7);
    }

    // Barrels, crates, sacks, nets and ropes on the quay.
    Barrel(p, 600, 520, 80, 100);
    Barrel(p, 560, 620, 90, 120);
    Barrel(p, 650, 640, 90, 120);
    Sack(p, 500, 660, 70, 80);
    Sack(p, 470, 700, 60, 64);
    Crate(p, 790, 470, 110, 72, Hex(0xB8885A));
    // This crate's top at 540 meets the bottom of the one above, 470 + 72 = 542, so the two look
    // stacked.
    Crate(p, 760, 540, 150, 110, Hex(0xA8784A));
    Bucket(p, 930, 560, 50, 46, Hex(0x6A8AA8));
    Oar(p, 740, 640, 700, 470);
    RopeCoil(p, 950, 680, 52);
    p.Part(Shape::RoundRect(980, 380, 210, 10, 3), Hex(0x6A4828));
    for (float x = 990; x < 1190; x += 16)
        p.Line(x, 390, x + 10, 540, 1.4f, Hex(0x4A4030, 0.8f));
    for (float y = 400; y < 540; y += 16)
        p.Line(984, y, 1192, y + 6, 1.4f, Hex(0x4A4030, 0.8f));
    for (auto [x, y] : {std::pair{1020.0f, 470.0f}, {1150.0f, 440.0f}})
        Buoy(p, x, y, 14);
    // A bench, a lobster trap, a cat.
    p.Part(Shape::RoundRect(40, 640, 300, 18, 4), Hex(0x7A4E28));
    p.Part(Shape::RoundRect(60, 656, 14, 60, 2), Hex(0x5A3418));
    p.Part(Shape::RoundRect(300, 656, 14, 60, 2), Hex(0x5A3418));
    p.Part(Shape::RoundRect(60, 600, 260, 14, 4), Hex(0x7A4E28));
    Basket(p, 110, 640, 54, 30);
    Bucket(p, 380, 740, 46, 42, Hex(0xC8502E));
    std::vector<Point> trap;
    // The angle runs from pi to two pi, where the sine is zero or negative, and y grows downwards,
    // so the points form an arch: (1010, 730), up to (1090, 670), down to (1170, 730). Closing the
    // polygon gives the flat base.
    for (int i = 0; i <= 16; ++i) {
        float a = kPi + kPi * float(i) / 16;
        trap.push_back({1090 + 80 * std::cos(a), 730 + 60 * std::sin(a)});
    }
    p.Part(Shape::Polygon(trap), Hex(0xB8925A));
    for (float x = 1020; x < 1170; x += 18)
        p.Line(x, 680, x, 728, 1.5f, Hex(0x6A4A28));
    Cat(p, 560, 762, 100, Hex(0xE89A4A));
    Sack(p, 1180, 650, 60, 70);
    Crate(p, 830, 700, 80, 60, Hex(0xC8985A));
    p.Part(Shape::RoundRect(880, 280, 16, 180, 2), Hex(0x6A4828));
    p.Ring(888, 330, 30, 12, Hex(0xF2F0E8));
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
        // Here r is an angle in radians, not a radius. Adding 45 degrees puts the patches on the
        // diagonals; the first lies about 21 pixels right of and below the ring's centre.
        float r = (a + 45) * kPi / 180;
        p.Flat(Shape::Circle(888 + 30 * std::cos(r), 330 + 30 * std::sin(r), 7), Hex(0xCC3328));
    }
    GlowSpot(img, 980, 90, 600, Hex(0xFFF0C0, 0.05f));
}

// What stands in front of the harbour's hiding places.
void HarbourFront(Image& img, uint32_t seed)
{
    Pen p(img, 0, 0, 100);
    // As in the study, a separate generator keeps the front the same whether or not the back was
    // drawn before it.
    Dice dice(seed + 100);
    Sack(p, 676, 650, 56, 54);   // before the anchor's arm
    Basket(p, 300, 600, 50, 24); // beside the lantern
    // The basket's rim is at 600 - 24 = 576, so the fruit starts 2 pixels below it and must be
    // drawn after the basket.
    FruitPile(p, dice, 300, 578, 36, {Hex(0xF08A24)}, 7);
    Buoy(p, 1110, 444, 12);      // by the starfish
}


} // namespace

// Theme names are matched exactly. An unknown one returns false before anything is drawn, so the
// image stays as the caller gave it.
bool DrawHogScene(const std::string& theme, Image& img, uint32_t seed, bool frontOnly)
{
    if (theme == "study") {
        if (!frontOnly)
            StudyBack(img, seed);
        StudyFront(img, seed);
    } else if (theme == "harbour") {
        if (!frontOnly)
            HarbourBack(img, seed);
        HarbourFront(img, seed);
    } else {
        return false;
    }
    // The vignette darkens the finished picture, back and front alike, so it comes last. The
    // front-only layer goes without it, as it should hold nothing but the covering parts.
    if (!frontOnly)
        Vignette(img, 0.32f);
    return true;
}

} // namespace bake::hog
