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
    Pen pen(img, cx - size / 2, cy - size / 2, size);
    DrawObject(kind, pen);
}

// ---------------------------------------------------------------------------
// The study: shelves of books, a window at dusk, a desk, a dresser, a rug.

void Study(Image& img, uint32_t seed)
{
    Pen p(img, 0, 0, 100);
    Dice dice(seed);
    const float W = float(img.Width());

    Wallpaper(img, Rect{0, 0, W, 560}, Hex(0x3A5A4C), Hex(0xC8A860, 0.45f), seed);
    // Wainscot.
    Planks(img, Rect{0, 470, W, 92}, Hex(0x6A4326), 200, seed + 1, true);
    FillShape(img, Shape::RoundRect(0, 462, W, 12, 0), Gradient::Vertical(Rect{0, 462, W, 12}, Hex(0x9A6A3A), Hex(0x5A3418)));
    for (float x = 30; x < W; x += 200)
        StrokeShape(img, Shape::RoundRect(x, 488, 160, 58, 4), 3, Gradient::Solid(Hex(0x4A2A14, 0.8f)));
    // Floor.
    Planks(img, Rect{0, 560, W, 208}, Hex(0x8A5A30), 34, seed + 2);
    FillShape(img, Shape::RoundRect(0, 556, W, 8, 0), Gradient::Solid(Hex(0x3A2210)));

    // The window at dusk with its curtains.
    Rect win{450, 56, 300, 300};
    p.Part(Shape::RoundRect(win.x - 14, win.y - 14, win.w + 28, win.h + 28, 4), Hex(0x7A4A22));
    FillShape(img, Shape::RoundRect(win.x, win.y, win.w, win.h, 0),
        Gradient::Vertical(win, Hex(0x1E2E5A), Hex(0xE88A5A)).Stop(0.6f, Hex(0x7A5A8A)));
    Starfield(img, Rect{win.x, win.y, win.w, win.h * 0.5f}, 40, 2.0f, Hex(0xFFFFFF), seed);
    FillShape(img, Shape::Circle(win.x + 220, win.y + 70, 26), Gradient::Solid(Hex(0xFFF4D0)));
    FillShape(img, Shape::Circle(win.x + 232, win.y + 62, 22), Gradient::Solid(Hex(0x263462)));
    for (float k = 0; k < 5; ++k) {
        float x = win.x + k * 70 - 10;
        FillShape(img, Shape::Polygon({{x, win.y + win.h}, {x + 40, win.y + win.h - 60 - k * 7}, {x + 80, win.y + win.h}}),
            Gradient::Solid(Hex(0x2A2038)));
    }
    p.Flat(Shape::RoundRect(win.x + win.w / 2 - 5, win.y, 10, win.h, 0), Hex(0x7A4A22));
    p.Flat(Shape::RoundRect(win.x, win.y + win.h / 2 - 5, win.w, 10, 0), Hex(0x7A4A22));
    p.Part(Shape::RoundRect(win.x - 30, win.y + win.h + 8, win.w + 60, 18, 3), Hex(0x9A6A3A));
    Curtain(p, 380, 30, 120, 400, Hex(0x9A2A2E), true);
    Curtain(p, 700, 30, 120, 400, Hex(0x9A2A2E), false);
    p.Part(Shape::RoundRect(360, 22, 480, 14, 7), Hex(0xC89A3A));

    // Paintings on the wall, right of the window.
    Painting(p, 900, 70, 170, 130, seed + 3);
    Painting(p, 1090, 120, 90, 110, seed + 4);
    p.Part(Shape::Circle(855, 300, 24), Hex(0xC89A3A));
    FillShape(img, Shape::Circle(855, 300, 18), Gradient::Vertical(Rect{837, 282, 36, 36}, Hex(0xE0EEF4), Hex(0x9AB4C4)));

    // The bookcase.
    p.Part(Shape::RoundRect(18, 30, 322, 560, 4), Hex(0x6A3A1C));
    FillShape(img, Shape::RoundRect(34, 48, 290, 530, 2), Gradient::Vertical(Rect{34, 48, 290, 530}, Hex(0x2A160A), Hex(0x3A2010)));
    const float shelves[] = {160, 285, 410, 535};
    float top = 48;
    for (float y : shelves) {
        BookRow(p, dice, 38, 320, y, (y - top) * 0.9f);
        p.Part(Shape::RoundRect(30, y, 298, 14, 2), Hex(0x8A5428));
        top = y + 14;
    }
    // Props among the books.
    Jar(p, 290, 160, 30, 40, Hex(0x6AA8C8));
    Globe(p, 92, 410, 80);
    Vase(p, 285, 535, 70, Hex(0x3A6AA0), dice);
    p.Part(Shape::RoundRect(20, 18, 318, 16, 4), Hex(0x8A5428));
    Jar(p, 70, 18, 34, 30, Hex(0x9A6AB0));
    PottedPlant(p, 300, 18, 70, dice);

    // The dresser with its clutter.
    p.Part(Shape::RoundRect(920, 300, 260, 310, 6), Hex(0x7A4422));
    for (int row = 0; row < 3; ++row) {
        p.Part(Shape::RoundRect(936, 326 + float(row) * 92, 228, 78, 4), Hex(0x8E5630));
        p.Part(Shape::Circle(1050, 365 + float(row) * 92, 7), Hex(0xD8B050));
    }
    p.Part(Shape::RoundRect(908, 290, 284, 16, 4), Hex(0xA06A3A));
    Vase(p, 1140, 290, 90, Hex(0xC8502E), dice);
    Jar(p, 1020, 290, 30, 34, Hex(0xB8A040));
    p.Part(Shape::RoundRect(1048, 250, 54, 40, 3), Hex(0x5A8A6A));
    p.Part(Shape::RoundRect(1044, 244, 62, 10, 3), Hex(0x4A7A5A));

    // The desk under the window, with what is on it.
    p.Part(Shape::RoundRect(396, 462, 24, 180, 3), Hex(0x5A3418));
    p.Part(Shape::RoundRect(840, 462, 24, 180, 3), Hex(0x5A3418));
    p.Part(Shape::RoundRect(410, 470, 440, 100, 4), Hex(0x7A4422));
    for (float x : {430.0f, 640.0f})
        p.Part(Shape::RoundRect(x, 484, 190, 70, 4), Hex(0x8E5630));
    p.Part(Shape::Circle(525, 519, 6), Hex(0xD8B050));
    p.Part(Shape::Circle(735, 519, 6), Hex(0xD8B050));
    p.Part(Shape::RoundRect(380, 444, 500, 26, 5), Hex(0xA06A3A));
    Papers(p, dice, 700, 438, 4);
    Book(p, 410, 444, 70, 16, Hex(0x2E4E7E));
    Book(p, 414, 428, 64, 16, Hex(0x8E2B2B));
    Book(p, 408, 412, 68, 14, Hex(0x3E6B3A));
    // An ink pot and a candle stick.
    p.Part(Shape::RoundRect(585, 418, 34, 26, 8), Hex(0x22263A));
    p.Part(Shape::RoundRect(592, 410, 20, 10, 3), Hex(0x22263A));
    Prop(img, "candle", 820, 400, 70);

    // A chair by the desk.
    p.Part(Shape::RoundRect(250, 520, 18, 180, 3), Hex(0x5A3418));
    p.Part(Shape::RoundRect(330, 600, 14, 100, 3), Hex(0x5A3418));
    p.Part(Shape::RoundRect(240, 420, 120, 26, 6), Hex(0x7A4422));
    p.Part(Shape::RoundRect(236, 590, 130, 22, 6), Hex(0x9A2A2E));

    // The rug and what lies on the floor.
    Rug(p, 660, 690, 400, 62, Hex(0x8A2A3A), Hex(0xD8A84A));
    Cat(p, 520, 700, 110, Hex(0x9A9AA8));
    p.Part(Shape::Circle(980, 700, 22), Hex(0x6A9AD0));
    for (float a = 0; a < kPi; a += 0.5f)
        p.Line(980 + std::cos(a) * 20, 700 + std::sin(a) * 20, 980 - std::cos(a) * 20, 700 - std::sin(a) * 20, 1.4f,
            Hex(0x3A6AA0));
    p.Line(1000, 712, 1060, 740, 1.6f, Hex(0x6A9AD0));
    // A basket of logs and a stool.
    p.Part(Shape::Polygon({{1040, 640}, {1170, 640}, {1150, 740}, {1060, 740}}), Hex(0xB88A4A));
    for (float x = 1058; x < 1160; x += 14)
        p.Line(x, 646, x - 2, 734, 1.5f, Hex(0x7A5A2A));
    for (auto [x, y] : {std::pair{1070.0f, 628.0f}, {1110.0f, 622.0f}, {1146.0f, 630.0f}})
        p.Part(Shape::Ellipse(x, y, 28, 14), Hex(0x8A5A30));
    p.Part(Shape::RoundRect(150, 690, 12, 70, 2), Hex(0x5A3418));
    p.Part(Shape::RoundRect(220, 690, 12, 70, 2), Hex(0x5A3418));
    p.Part(Shape::Ellipse(190, 688, 62, 14), Hex(0x8E5630));
    Papers(p, dice, 880, 720, 3);

    // Warm light from the candle and the window, and the room's edges.
    GlowSpot(img, 820, 380, 260, Hex(0xFFB060, 0.10f));
    GlowSpot(img, 600, 220, 420, Hex(0xFFC890, 0.06f));
    Vignette(img, 0.35f);
}

// ---------------------------------------------------------------------------
// The harbour: a market on the quay, the sea, boats and gulls.

void Harbour(Image& img, uint32_t seed)
{
    Pen p(img, 0, 0, 100);
    Dice dice(seed);
    const float W = float(img.Width());

    FillShape(img, Shape::RoundRect(0, 0, W, 330, 0), Gradient::Vertical(Rect{0, 0, W, 330}, Hex(0x5A9AD8), Hex(0xCFE6F2)));
    GlowSpot(img, 980, 90, 200, Hex(0xFFF2C0, 0.35f));
    FillShape(img, Shape::Circle(980, 90, 46), Gradient::Solid(Hex(0xFFF6D0)));
    for (int k = 0; k < 6; ++k)
        Cloud(p, dice.Range(40, W - 40), dice.Range(40, 180), dice.Range(70, 130), 0.9f);
    // Far shore with a lighthouse.
    FillShape(img, Shape::Polygon({{0, 300}, {160, 262}, {300, 280}, {420, 250}, {560, 290}, {560, 320}, {0, 320}}),
        Gradient::Solid(Hex(0x7A9A86)));
    p.Part(Shape::Polygon({{120, 285}, {150, 285}, {144, 200}, {126, 200}}), Hex(0xF2F0E8));
    p.Flat(Shape::RoundRect(126, 228, 18, 12, 0), Hex(0xCC3328));
    p.Flat(Shape::RoundRect(124, 256, 22, 12, 0), Hex(0xCC3328));
    p.Part(Shape::RoundRect(122, 186, 26, 16, 3), Hex(0x40404C));
    // The sea.
    FillShape(img, Shape::RoundRect(0, 310, W, 150, 0), Gradient::Vertical(Rect{0, 310, W, 150}, Hex(0x3A7AB0), Hex(0x1E4E7A)));
    for (int k = 0; k < 60; ++k) {
        float x = dice.Range(0, W), y = dice.Range(320, 450);
        p.Line(x, y, x + dice.Range(20, 50), y, 2, Hex(0xFFFFFF, 0.35f));
    }
    // Boats on the water.
    for (auto [x, s] : {std::pair{700.0f, 150.0f}, {1080.0f, 110.0f}}) {
        Pen bp(img, x - s / 2, 380 - s * 0.85f, s);
        DrawObject("sailboat", bp);
    }
    for (int k = 0; k < 5; ++k)
        Gull(p, dice.Range(300, 1100), dice.Range(60, 220), dice.Range(10, 18));

    // The quay.
    Planks(img, Rect{0, 440, W, 328}, Hex(0x9A7048), 40, seed + 1);
    FillShape(img, Shape::RoundRect(0, 436, W, 12, 0), Gradient::Solid(Hex(0x4A3018)));
    for (float x = 60; x < W; x += 240) {
        p.Part(Shape::RoundRect(x, 400, 26, 60, 4), Hex(0x6A4828));
        p.Part(Shape::Ellipse(x + 13, 400, 13, 5), Hex(0x8A6440));
    }

    // The fruit stall on the left.
    p.Part(Shape::RoundRect(40, 250, 14, 320, 2), Hex(0x6A4020));
    p.Part(Shape::RoundRect(420, 250, 14, 320, 2), Hex(0x6A4020));
    std::vector<Point> awning = {{20, 250}, {454, 250}, {470, 330}, {4, 330}};
    p.Part(Shape::Polygon(awning), Hex(0xF2ECE0));
    for (int k = 0; k < 8; k += 2) {
        float x0 = 20 + 434 * float(k) / 8, x1 = 20 + 434 * float(k + 1) / 8;
        float b0 = 4 + 466 * float(k) / 8, b1 = 4 + 466 * float(k + 1) / 8;
        p.Flat(Shape::Polygon({{x0, 252}, {x1, 252}, {b1, 328}, {b0, 328}}), Hex(0x2E7AB8));
    }
    for (int k = 0; k < 9; ++k) {
        float x = 4 + 466 * float(k) / 8.5f;
        p.Part(Shape::Circle(x + 26, 330, 26).Moved(0, 0), k % 2 ? Hex(0xF2ECE0) : Hex(0x2E7AB8));
    }
    p.Part(Shape::RoundRect(30, 470, 420, 100, 4), Hex(0x8A5A30));
    Crate(p, 40, 420, 130, 60, Hex(0xC8985A));
    Crate(p, 180, 420, 130, 60, Hex(0xB8884A));
    Crate(p, 320, 420, 120, 60, Hex(0xC8985A));
    FruitPile(p, dice, 105, 432, 120, {Hex(0xF08A24), Hex(0xF6A030)}, 13);
    FruitPile(p, dice, 245, 432, 120, {Hex(0x8AC03A), Hex(0xC8D040)}, 13);
    FruitPile(p, dice, 380, 432, 110, {Hex(0x7A3A8A), Hex(0x5A2A6A)}, 11);
    p.Part(Shape::RoundRect(60, 500, 160, 50, 4), Hex(0xF2E4C0));
    p.Part(Shape::RoundRect(250, 500, 170, 50, 4), Hex(0xF2E4C0));

    // Barrels, crates, nets and ropes on the quay.
    Barrel(p, 560, 620, 90, 120);
    Barrel(p, 650, 640, 90, 120);
    Barrel(p, 600, 520, 80, 100);
    Crate(p, 760, 540, 150, 110, Hex(0xA8784A));
    Crate(p, 790, 470, 110, 72, Hex(0xB8885A));
    RopeCoil(p, 950, 680, 52);
    // A fishing net hung over a rail.
    p.Part(Shape::RoundRect(980, 380, 210, 10, 3), Hex(0x6A4828));
    for (float x = 990; x < 1190; x += 16)
        p.Line(x, 390, x + 10, 540, 1.4f, Hex(0x4A4030, 0.8f));
    for (float y = 400; y < 540; y += 16)
        p.Line(984, y, 1192, y + 6, 1.4f, Hex(0x4A4030, 0.8f));
    for (auto [x, y] : {std::pair{1020.0f, 470.0f}, {1120.0f, 500.0f}})
        p.Part(Shape::Circle(x, y, 14), Hex(0xE85A3A));
    // A bench and a lobster trap.
    p.Part(Shape::RoundRect(40, 640, 300, 18, 4), Hex(0x7A4E28));
    p.Part(Shape::RoundRect(60, 656, 14, 60, 2), Hex(0x5A3418));
    p.Part(Shape::RoundRect(300, 656, 14, 60, 2), Hex(0x5A3418));
    p.Part(Shape::RoundRect(60, 600, 260, 14, 4), Hex(0x7A4E28));
    std::vector<Point> trap;
    for (int i = 0; i <= 16; ++i) {
        float a = kPi + kPi * float(i) / 16;
        trap.push_back({1090 + 80 * std::cos(a), 730 + 60 * std::sin(a)});
    }
    p.Part(Shape::Polygon(trap), Hex(0xB8925A));
    for (float x = 1020; x < 1170; x += 18)
        p.Line(x, 680, x, 728, 1.5f, Hex(0x6A4A28));
    Cat(p, 470, 760, 100, Hex(0xE89A4A));
    // Buoys and a life ring hung on a post.
    p.Part(Shape::RoundRect(880, 280, 16, 180, 2), Hex(0x6A4828));
    p.Ring(888, 330, 30, 12, Hex(0xF2F0E8));
    for (float a : {0.0f, 90.0f, 180.0f, 270.0f}) {
        float r = (a + 45) * kPi / 180;
        p.Flat(Shape::Circle(888 + 30 * std::cos(r), 330 + 30 * std::sin(r), 7), Hex(0xCC3328));
    }
    GlowSpot(img, 980, 90, 600, Hex(0xFFF0C0, 0.05f));
    Vignette(img, 0.3f);
}

} // namespace

bool DrawHogScene(const std::string& theme, Image& img, uint32_t seed)
{
    if (theme == "study")
        Study(img, seed);
    else if (theme == "harbour")
        Harbour(img, seed);
    else
        return false;
    return true;
}

} // namespace bake::hog
