/*
 * Checks how a bitmap font is loaded from a glyph table and an image, and how its text is then
 * measured, drawn and wrapped. The fixture builds the table in memory, hands it to a fake engine
 * together with a 256 by 64 image, and loads the font from there. Expected widths follow from the
 * glyph sizes set in SetUp: neighbouring characters overlap by one pixel, and a character without
 * a glyph advances by 12. Drawing is checked through the quads the engine records, and cleanup
 * through its counts of buffers and textures.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/resources/font.h"
#include "support/resource_test_engine.h"

namespace {

// Writes one 8-byte record: x, y, width and height as 16-bit values, low byte first. Records start
// at code 33, so 'A' (65) lands at byte 32 * 8 = 256. A code below 33 would index before the
// table. A width of 300 would be stored as the bytes 44 and 1.
void SetRecord(std::vector<uint8_t>& table, int code, int x, int y, int w, int h)
{
    uint8_t* r = &table[(code - 33) * 8];
    const int v[4] = {x, y, w, h};
    for (int i = 0; i < 4; ++i) {
        r[i * 2] = static_cast<uint8_t>(v[i] & 0xFF);
        r[i * 2 + 1] = static_cast<uint8_t>(v[i] >> 8);
    }
}

// A 256 by 64 glyph image with a few glyphs of known sizes.
class FontTest : public ::testing::Test {
protected:
    // The table and image must be in the engine before Load asks for them by name. Records left at
    // zero stand for characters without a glyph, which later tests rely on for 'D'.
    void SetUp() override
    {
        table.assign(CFont::kTableSize, 0);
        SetRecord(table, 'A', 0, 0, 20, 30);
        SetRecord(table, 'B', 20, 0, 18, 28);
        SetRecord(table, 'C', 40, 0, 16, 32);
        SetRecord(table, 'a', 120, 0, 10, 10);
        SetRecord(table, 160, 60, 0, 15, 10); // drawn for bytes 161 and 162
        SetRecord(table, 126, 80, 0, 9, 5);   // '~', also drawn for byte 128
        SetRecord(table, 198, 100, 0, 11, 12); // drawn for byte 200
        engine.AddFile("f.png", FakeImage(256, 64));
        engine.AddFile("f.fnt", table);
        ASSERT_TRUE(font.Load("f.fnt", "f.png"));
    }

    double Width(const std::string& text, double scale = 1.0) { return font.GetTextWidth(text.c_str(), scale); }

    ResourceTestEngine engine;
    std::vector<uint8_t> table;
    CFont font;
};

// Each wrong size is tried with a valid image, so the table alone causes the refusal. The last
// three loads fail on a missing table, a missing image and a null name; the two counters then show
// that no failed load kept a file buffer or a texture.
TEST_F(FontTest, TableMustBeExactly2048Bytes)
{
    for (size_t size : {size_t(0), size_t(2047), size_t(2049), size_t(4096)}) {
        engine.AddFile("odd.fnt", std::vector<uint8_t>(size, 0));
        CFont f;
        EXPECT_FALSE(f.Load("odd.fnt", "f.png")) << size << " bytes";
        EXPECT_EQ(f.texture, 0u);
    }
    CFont f;
    EXPECT_FALSE(f.Load("none.fnt", "f.png"));
    EXPECT_FALSE(f.Load("f.fnt", "none.png"));
    EXPECT_FALSE(f.Load(nullptr, "f.png"));
    EXPECT_EQ(engine.outstandingBuffers, 0);
    EXPECT_EQ(engine.LiveTextures(), 1) << "only the fixture's font holds an image";
}

TEST_F(FontTest, LoadReadsTheRecords)
{
    EXPECT_EQ(font.spaceWidth, 12);
    // The line height comes from the tallest glyph, here 'C' with 32.
    EXPECT_EQ(font.maxGlyphHeight, 32);
    const CFont::Glyph& a = font.glyphs['A' - 33];
    EXPECT_EQ(a.flags & 1, 1);
    EXPECT_EQ(a.width, 20);
    EXPECT_EQ(a.height, 30);
    EXPECT_FLOAT_EQ(a.tx1, 20.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.ty1, 30.0f / 64.0f);
    const CFont::Glyph& b = font.glyphs['B' - 33];
    EXPECT_FLOAT_EQ(b.tx0, 20.0f / 256.0f);
    EXPECT_EQ(font.glyphs['D' - 33].flags, 0);
    EXPECT_DOUBLE_EQ(font.GetLineHeight(1.0), 32.0);
    font.scaleY = 1.5;
    EXPECT_DOUBLE_EQ(font.GetLineHeight(2.0), 96.0);
}

// 'D' would reach x 260 in an image 256 wide and 'E' y 70 in one 64 high, so both are dropped
// while the load still succeeds. 'F' ends at exactly 256 and 64. Two log entries also mean that
// the empty records go unreported.
TEST_F(FontTest, GlyphsOutsideTheImageAreSkippedAndReported)
{
    SetRecord(table, 'D', 250, 0, 10, 10);
    SetRecord(table, 'E', 0, 60, 10, 10);
    SetRecord(table, 'F', 246, 54, 10, 10); // exactly at the corner: kept
    engine.AddFile("g.fnt", table);
    size_t logged = engine.log.size();
    CFont f;
    ASSERT_TRUE(f.Load("g.fnt", "f.png"));
    EXPECT_EQ(f.glyphs['D' - 33].flags, 0);
    EXPECT_EQ(f.glyphs['E' - 33].flags, 0);
    EXPECT_EQ(f.glyphs['F' - 33].flags, 1);
    EXPECT_EQ(engine.log.size() - logged, 2u);
    EXPECT_DOUBLE_EQ(f.GetTextWidth("D", 1.0), 12.0) << "a skipped glyph advances as a space";
}

TEST_F(FontTest, WidthOfAKnownString)
{
    // 20 - 1 + 12 - 1 + 18
    EXPECT_DOUBLE_EQ(Width("A B"), 48.0);
    EXPECT_DOUBLE_EQ(Width("A B", 2.0), 96.0);
    font.scaleX = 0.5;
    EXPECT_DOUBLE_EQ(Width("A B"), 24.0);
    font.scaleX = 1.0;
    EXPECT_DOUBLE_EQ(Width(""), 0.0);
    EXPECT_DOUBLE_EQ(font.GetTextWidth(nullptr, 1.0), 0.0);
    EXPECT_DOUBLE_EQ(Width("AB"), 37.0);
    EXPECT_DOUBLE_EQ(Width("A\nB"), 48.0) << "a line feed measures as a space";
}

// Byte 13 maps to -1 and is dropped, 161 maps to 160, and the tested bytes from 128 up, other than
// 160 and 161, are lowered by 2. The cast to char makes bytes above 127 negative where char is
// signed, so measuring has to read them as unsigned.
TEST_F(FontTest, RemappedCharacters)
{
    struct Case {
        int byte;
        double width;
    } cases[] = {
        {160, 12}, // a space
        {161, 15}, // the glyph of 160
        {162, 15}, // lowered by 2: also 160
        {128, 9},  // lowered to 126, '~'
        {200, 11}, // lowered to 198
        {201, 12}, // 199 has no glyph
        {13, 0},   // skipped entirely
        {10, 12},
        {1, 12},   // control codes advance as a space
        {'D', 12}, // no glyph
        {32, 12},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Width(std::string(1, static_cast<char>(c.byte))), c.width) << "byte " << c.byte;
    EXPECT_DOUBLE_EQ(Width("A\rB"), Width("AB")) << "13 adds no margin either";
    EXPECT_DOUBLE_EQ(Width("\rA\r"), 20.0);
    EXPECT_EQ(CFont::RemapChar(13), -1);
    EXPECT_EQ(CFont::RemapChar(255), 253);
    EXPECT_EQ(CFont::RemapChar(127), 127);
}

// The return value is the x where the text ends: 100 + 20 - 1 + 18 = 137. 'B' starts at 119, one
// pixel inside the right edge of 'A'. The bottoms differ, 50 + 30 = 80 against 50 + 28 = 78,
// because glyphs hang from a common top. Blend -1 selects the default mode.
TEST_F(FontTest, RenderDrawsTopAlignedGlyphs)
{
    double end = font.Render(100, 50, "AB", 0x80112233u, 1.0, -1);
    EXPECT_DOUBLE_EQ(end, 137.0);
    ASSERT_EQ(engine.quads.size(), 2u);
    const engineQuad& a = engine.quads[0];
    const engineQuad& b = engine.quads[1];
    EXPECT_EQ(a.blend, BLEND_DEFAULT);
    EXPECT_EQ(a.tex, font.texture);
    EXPECT_FLOAT_EQ(a.v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(a.v[1].x, 120.0f);
    EXPECT_FLOAT_EQ(a.v[2].y, 80.0f);
    EXPECT_FLOAT_EQ(a.v[2].tx, 20.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.v[2].ty, 30.0f / 64.0f);
    EXPECT_FLOAT_EQ(b.v[0].x, 119.0f);
    EXPECT_FLOAT_EQ(b.v[0].y, 50.0f) << "every glyph of a line starts at the same y";
    EXPECT_FLOAT_EQ(b.v[2].y, 78.0f);
    for (const engineQuad& q : engine.quads)
        for (const engineVertex& v : q.v) {
            EXPECT_EQ(v.col, 0x80112233u);
            EXPECT_EQ(v.z, 0.0f);
        }
}

TEST_F(FontTest, RenderScaleBlendAndSpecialBytes)
{
    font.scaleX = 2.0;
    font.scaleY = 0.5;
    // The arguments after the text are alpha, scale and blend. Alpha 0.5 becomes 0x80 over white,
    // and blend 0 is passed on as it is. Horizontally the factors give 2 * 1.5 = 3, so 'A' is 60
    // wide; vertically 30 * 0.5 * 1.5 = 22.5. The second glyph starts at (20 - 1 + 12 - 1) * 3 =
    // 90.
    double end = font.RenderAlpha(0, 0, "A \xA2\r", 0.5, 1.5, 0);
    // (20 - 1 + 12 - 1 + 15) * 2 * 1.5
    EXPECT_DOUBLE_EQ(end, 135.0);
    ASSERT_EQ(engine.quads.size(), 2u) << "the space and 13 draw nothing";
    EXPECT_EQ(engine.quads[0].blend, 0);
    EXPECT_EQ(engine.quads[0].v[0].col, 0x80FFFFFFu);
    EXPECT_FLOAT_EQ(engine.quads[0].v[1].x, 60.0f);
    EXPECT_FLOAT_EQ(engine.quads[0].v[2].y, 22.5f);
    // Byte 162 draws the glyph of 160.
    EXPECT_FLOAT_EQ(engine.quads[1].v[0].x, 90.0f);
    EXPECT_FLOAT_EQ(engine.quads[1].v[0].tx, 60.0f / 256.0f);
    EXPECT_FLOAT_EQ(engine.quads[1].v[1].x, 135.0f);
    EXPECT_DOUBLE_EQ(font.Render(7, 0, nullptr, 0xFFFFFFFFu, 1.0, -1), 7.0);
}

TEST_F(FontTest, RenderStartsANewLineAtALineFeed)
{
    font.marginH = 4;
    // The returned x belongs to the last line: 100 + 16 for 'C', not the end of the wider first
    // line.
    double end = font.Render(100, 50, "AB\nC", 0xFFFFFFFFu, 1.0, -1);
    ASSERT_EQ(engine.quads.size(), 3u);
    EXPECT_FLOAT_EQ(engine.quads[2].v[0].x, 100.0f);
    EXPECT_FLOAT_EQ(engine.quads[2].v[0].y, 86.0f); // 50 + 32 + 4
    EXPECT_DOUBLE_EQ(end, 116.0);
}

// Wrapping turns a space into a line feed in the caller's own buffer, so the text keeps its length
// and must be writable. At width 35, "aaa" fits with 28, but the space brings the sum to 28 - 1 +
// 12 = 39 and becomes the break.
TEST_F(FontTest, WrapText)
{
    // "aaa" is 28 wide, "aaa aaa" 66, "aaa aaa aaa" 104.
    struct Case {
        const char* text;
        double maxWidth;
        const char* expected;
    } cases[] = {
        {"aaa aaa aaa", 200, "aaa aaa aaa"},
        {"aaa aaa aaa", 70, "aaa aaa\naaa"},
        {"aaa aaa aaa", 66, "aaa aaa\naaa"}, // exactly as wide still fits
        {"aaa aaa aaa", 30, "aaa\naaa\naaa"},
        {"aaa aaa", 35, "aaa\naaa"}, // the overflowing space itself breaks
        {"aaaaaaaaaa", 30, "aaaaaaaaaa"}, // no space: unchanged
        {"aaa\naaa aaa", 70, "aaa\naaa aaa"}, // the line feed restarts the sum
        {"a a\naaaaaaaa", 30, "a a\naaaaaaaa"}, // an earlier line is never broken
        {"aaaaa aaaaa a", 30, "aaaaa\naaaaa\na"},
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        font.WrapText(text.data(), 1.0, c.maxWidth);
        EXPECT_EQ(text, c.expected) << "\"" << c.text << "\" in " << c.maxWidth;
    }
    // The scale counts: at scale 2 "aaa aaa" no longer fits in 70.
    std::string text = "aaa aaa";
    font.WrapText(text.data(), 2.0, 70);
    EXPECT_EQ(text, "aaa\naaa");
    font.WrapText(nullptr, 1.0, 10);
}

TEST_F(FontTest, FreeTextureOnce)
{
    // The handle is saved first because FreeTexture sets the field to 0, and the engine counts
    // frees by handle. The second call must not reach the engine again.
    HTEXTURE tex = font.texture;
    font.FreeTexture();
    font.FreeTexture();
    EXPECT_EQ(font.texture, 0u);
    EXPECT_EQ(engine.textureFrees[tex], 1);
}

} // namespace
