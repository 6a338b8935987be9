// Drawing the board: the frame round its shape, the checkerboard, the
// layers the removal list draws in, the dimming.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "match3/board_local.h"
#include "services/resources/texture.h"
#include "support/gfx_test_support.h"
#include "support/m3_harness.h"

namespace {

// The board's pictures as solid squares of distinct sizes, so that every
// kind of piece is told apart by its texture.
void WriteBoardPictures(M3Harness& h)
{
    auto picture = [&h](const std::string& name, int w, int hgt) {
        h.WriteFile(name, MakePngArgb(w, hgt, std::vector<uint32_t>(size_t(w) * size_t(hgt), 0xFFFFFFFFu)));
    };
    picture("graph\\m3\\border\\straight_border.png", 132, 28);
    picture("graph\\m3\\border\\straight_shortl.png", 132, 28);
    picture("graph\\m3\\border\\straight_shortr.png", 132, 28);
    picture("graph\\m3\\border\\straight_shortlr.png", 132, 28);
    picture("graph\\m3\\border\\border_corner.png", 20, 20);
    picture("graph\\m3\\border\\tiles_back.png", 132, 132);
    picture("graph\\m3\\border\\light.png", 124, 124);
    picture("graph\\m3\\border\\dark.png", 124, 124);
    picture("graph\\m3\\border\\ring.png", 68, 68);
    h.WriteFile("graph\\m3\\border\\board_def.xml",
                "<Layout CellW=\"64\" CellH=\"64\" CellOriginX=\"0\" CellOriginY=\"0\"/>\n"
                "<set n=\"1\" tile=\"light.png\" glow=\"light.png\" selected=\"ring.png\" mouse_highlight=\"ring.png\"/>\n"
                "<set n=\"2\" tile=\"dark.png\" glow=\"dark.png\" selected=\"ring.png\" mouse_highlight=\"ring.png\"/>\n");
}

struct DrawHarness : M3Harness {
    DrawHarness()
    {
        WriteBoardPictures(*this);
        WriteDialogs();
    }
    CM3* LoadRows(std::vector<std::string> rows)
    {
        M3Level level;
        level.rows = std::move(rows);
        return Load(level);
    }
    int Count(int fixedPicture) const
    {
        const CTexture* t = board->fixedPictures[fixedPicture];
        return t ? int(gui.QuadsWithTexture(t->texture).size()) : -1;
    }
    std::vector<DrawnQuad> QuadsOf(int fixedPicture) const
    {
        return gui.QuadsWithTexture(board->fixedPictures[fixedPicture]->texture);
    }
};

// The shapes below leave the lone hold-open cell at (20, 10) out of the
// counts: it adds four straight strips and four corners of its own.
constexpr int kLoneStrips = 4, kLoneCorners = 4;

} // namespace

TEST(M3Border, TheFrameFollowsTheShape)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        int straight, shortL, shortR, shortLR, corners;
    } cases[] = {
        { "a single cell", { "1" }, 4, 0, 0, 0, 4 },
        { "two cells in a row", { "12" }, 6, 0, 0, 0, 4 },
        // The inner corner of an L: the strips that meet there are short.
        { "an L", { "1.", "21" }, 6, 1, 1, 0, 5 },
        // A notch in a top edge: the strip at its bottom is short at both ends.
        { "a notch", { "1.2", "213" }, 9, 1, 1, 1, 6 },
    };
    for (const Case& k : cases) {
        DrawHarness h;
        h.LoadRows(k.rows);
        h.Play(2);
        EXPECT_EQ(h.Count(M3PIC_STRAIGHT_BORDER), k.straight + kLoneStrips) << k.what;
        EXPECT_EQ(h.Count(M3PIC_STRAIGHT_SHORTL), k.shortL) << k.what;
        EXPECT_EQ(h.Count(M3PIC_STRAIGHT_SHORTR), k.shortR) << k.what;
        EXPECT_EQ(h.Count(M3PIC_STRAIGHT_SHORTLR), k.shortLR) << k.what;
        EXPECT_EQ(h.Count(M3PIC_BORDER_CORNER), k.corners + kLoneCorners) << k.what;
    }
}

TEST(M3Border, StripsAndCornersSitRoundTheCell)
{
    DrawHarness h;
    CM3* b = h.LoadRows({ "1" });
    h.Play(2);
    double px, py;
    b->GetCellPosition(0, 0, &px, &py);
    const CTexture* strip = b->fixedPictures[M3PIC_STRAIGHT_BORDER];
    std::vector<DrawnQuad> strips = h.QuadsOf(M3PIC_STRAIGHT_BORDER);
    // Each strip of the cell: its rectangle and the picture corner at the
    // quad's top-left (the picture's top edge faces away from the cell).
    struct Expect {
        double left, top, right, bottom;
        float u, v;
    } expect[] = {
        { px - 1, py - 11, px + 65, py + 3, strip->tx0, strip->ty0 },   // top, as drawn
        { px + 61, py - 1, px + 75, py + 65, strip->tx0, strip->ty1 },  // right, a quarter clockwise
        { px - 1, py + 61, px + 65, py + 75, strip->tx1, strip->ty1 },  // bottom, a half turn
        { px - 11, py - 1, px + 3, py + 65, strip->tx1, strip->ty0 },   // left, a quarter anticlockwise
    };
    for (const Expect& e : expect) {
        bool found = false;
        for (const DrawnQuad& q : strips)
            if (std::fabs(q.left - e.left) < 0.01 && std::fabs(q.top - e.top) < 0.01 &&
                std::fabs(q.right - e.right) < 0.01 && std::fabs(q.bottom - e.bottom) < 0.01) {
                found = true;
                EXPECT_FLOAT_EQ(q.u0, e.u) << e.left << "," << e.top;
                EXPECT_FLOAT_EQ(q.v0, e.v) << e.left << "," << e.top;
            }
        EXPECT_TRUE(found) << "a strip at " << e.left << "," << e.top;
    }
    std::vector<DrawnQuad> corners = h.QuadsOf(M3PIC_BORDER_CORNER);
    int near = 0;
    for (const DrawnQuad& q : corners) {
        bool x = std::fabs(q.left - (px - 15)) < 0.01 || std::fabs(q.left - (px + 59)) < 0.01;
        bool y = std::fabs(q.top - (py - 15)) < 0.01 || std::fabs(q.top - (py + 59)) < 0.01;
        near += x && y && std::fabs(q.Width() - 20) < 0.01;
    }
    EXPECT_EQ(near, 4);
}

TEST(M3Border, TheFrameFadesWithTheIntroExceptAfterARestart)
{
    DrawHarness h;
    CM3* b = h.LoadRows({ "12" });
    h.Play(16); // a quarter of a second or so
    ASSERT_TRUE(b->intro);
    int expected = int(b->introClock * 255 + 0.5);
    std::vector<DrawnQuad> strips = h.QuadsOf(M3PIC_STRAIGHT_BORDER);
    ASSERT_FALSE(strips.empty());
    EXPECT_NEAR(strips[0].Alpha(), expected, 5);

    // After a restart the frame stands at once.
    b->FlyPiecesAway(true);
    ASSERT_TRUE(h.PlayUntil([b] { return b->restarted && b->intro; }, 200));
    h.Play(2);
    EXPECT_EQ(h.QuadsOf(M3PIC_STRAIGHT_BORDER)[0].Alpha(), 255);

    // A fly-away that ends the level takes it away.
    h.PlayUntil([b] { return !b->intro; }, 200);
    b->FlyPiecesAway(false);
    h.Play(30);
    int fading = h.QuadsOf(M3PIC_STRAIGHT_BORDER)[0].Alpha();
    EXPECT_NEAR(fading, int((1 - b->flyAwayClock) * 255 + 0.5), 5);
    EXPECT_LT(fading, 255);
}

TEST(M3Draw, TheCheckerboardFollowsColumnPlusRowAcrossHoles)
{
    DrawHarness h;
    CM3* b = h.LoadRows({ "1.21", "2121", ".212" });
    h.Play(2);
    HTEXTURE light = b->pictureSets[0].tile->texture, dark = b->pictureSets[1].tile->texture;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y) {
            if (!b->HasCell(x, y))
                continue;
            double px, py;
            b->GetCellPosition(x, y, &px, &py);
            HTEXTURE want = (x + y) % 2 == 0 ? light : dark;
            bool found = false;
            for (const DrawnQuad& q : h.gui.QuadsWithTexture(want))
                found = found || (std::fabs(q.left - (px + 1)) < 0.01 && std::fabs(q.top - (py + 1)) < 0.01);
            EXPECT_TRUE(found) << "cell " << x << "," << y;
        }
}

namespace {

// An item that records the layers it is asked to draw.
struct ProbeItem : CM3Item {
    explicit ProbeItem(int t) { type = t; }
    void Render(int layer) override { layers.push_back(layer); }
    std::vector<int> layers;
};

} // namespace

TEST(M3Draw, RemovedItemsDrawInTheRemovalLayers)
{
    DrawHarness h;
    CM3* b = h.LoadRows({ "12" });
    auto bonus = std::make_unique<ProbeItem>(M3_ITEM_BONUS);
    auto other = std::make_unique<ProbeItem>(M3_ITEM_BOX);
    ProbeItem* bonusProbe = bonus.get();
    ProbeItem* otherProbe = other.get();
    b->removing.push_back(std::move(bonus));
    b->removing.push_back(std::move(other));
    b->Render();
    EXPECT_EQ(bonusProbe->layers, std::vector<int>({ 27, 27, 27 })) << "a removed bonus three times";
    EXPECT_EQ(otherProbe->layers, std::vector<int>({ 27, 32 }));
}

TEST(M3Draw, ItemsDrawInTheirCellsLayers)
{
    DrawHarness h;
    CM3* b = h.LoadRows({ "12" });
    auto probe = std::make_unique<ProbeItem>(M3_ITEM_BOX);
    ProbeItem* p = probe.get();
    b->CellAt(0, 0)->item = std::move(probe);
    b->Render();
    EXPECT_EQ(p->layers, std::vector<int>({ 4, 10, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 24, 33, 37 }));
}

TEST(M3Draw, TheDimmingFadesInWithTheIntroAndOutWithTheLastFlyAway)
{
    DrawHarness h;
    CM3* b = h.LoadRows({ "12" });
    auto dimming = [&h]() {
        for (const DrawnQuad& q : h.gui.Quads())
            if (q.texture == 0 && q.left == 0 && q.top == 0 && q.right == 1366 && q.bottom == 768)
                return q.Alpha();
        return -1;
    };
    h.Play(20);
    ASSERT_TRUE(b->intro);
    EXPECT_NEAR(dimming(), std::lround(b->introClock * 0.4 * 255), 4);
    EXPECT_LT(dimming(), 102);
    h.PlayUntil([b] { return !b->intro; }, 200);
    h.Play(1);
    EXPECT_EQ(dimming(), 102);
    b->FlyPiecesAway(false);
    h.Play(40);
    EXPECT_NEAR(dimming(), std::lround((1 - b->flyAwayClock) * 0.4 * 255), 4);
    EXPECT_LT(dimming(), 60);
}
