/*
 * Compares baked bitmap fonts with what FreeType itself lays out and draws. FreeTypeLayout
 * supplies the expected advances and coverage, while the fixture bakes a font into files and loads
 * them into the game's CFont through a test engine. The tests then check text widths, quad
 * positions, baselines, the slots of high bytes and repeatable output. CFont gives positions, and
 * the BakedFont kept beside it gives access to the pixels of each cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "services/resources/font.h"
#include "support/resource_test_engine.h"
#include "support/test_support.h"
#include "tools/bake/fonts/font_baker.h"

namespace {

// Absolute paths of the DejaVu fonts on a Linux system; the tests that use them need the fonts
// installed there.
const char kSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kSerifItalic[] = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf";

// FreeType's own layout of single-byte Latin-1 text: the pen position
// before each character and at the end, hinted, without kerning.
class FreeTypeLayout {
public:
    // If the font cannot be opened, the face stays null and Ok returns false; the other methods
    // must not be called then. A width of 0 in FT_Set_Pixel_Sizes means the same as the height.
    FreeTypeLayout(const char* path, int pixelSize)
    {
        FT_Init_FreeType(&m_lib);
        if (FT_New_Face(m_lib, path, 0, &m_face) == 0)
            FT_Set_Pixel_Sizes(m_face, 0, pixelSize);
    }
    ~FreeTypeLayout()
    {
        // The face belongs to the library, so it has to go first.
        if (m_face)
            FT_Done_Face(m_face);
        FT_Done_FreeType(m_lib);
    }
    bool Ok() const { return m_face != nullptr; }

    int Advance(uint32_t ch)
    {
        if (FT_Load_Char(m_face, ch, FT_LOAD_DEFAULT) != 0)
            return -1;
        // FreeType gives advances in 64ths of a pixel. Adding 32 before the shift rounds to the
        // nearest pixel: 864, which is 13.5 pixels, becomes 896 >> 6 = 14.
        return static_cast<int>((m_face->glyph->advance.x + 32) >> 6);
    }
    // Coverage of the rendered character, summed.
    long Ink(uint32_t ch)
    {
        if (FT_Load_Char(m_face, ch, FT_LOAD_RENDER) != 0)
            return -1;
        const FT_Bitmap& b = m_face->glyph->bitmap;
        long sum = 0;
        // Rows start pitch bytes apart, which can be more than the width, so the index uses pitch.
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x)
                sum += b.buffer[y * b.pitch + x];
        return sum;
    }
    // Returns one entry more than there are characters; the last is the total width. Bytes are
    // read as unsigned, so that 0xE9 becomes the character U+00E9 and not a negative number.
    std::vector<int> Pens(const std::string& text)
    {
        std::vector<int> pens;
        int pen = 0;
        for (unsigned char c : text) {
            pens.push_back(pen);
            pen += Advance(c);
        }
        pens.push_back(pen);
        return pens;
    }

private:
    FT_Library m_lib = nullptr;
    FT_Face m_face = nullptr;
};

// Coverage summed over a glyph's cell in the baked image.
long CellInk(const BakedFont& baked, int slot)
{
    // A record holds left, top, width and height of the cell, in this order. The slot is the
    // remapped character less 33, as '!' comes first.
    const uint16_t* r = baked.records[slot];
    long sum = 0;
    for (int y = r[1]; y < r[1] + r[3]; ++y)
        for (int x = r[0]; x < r[0] + r[2]; ++x)
            sum += baked.image.At(x, y) >> 24;
    return sum;
}

// The lowest and highest rows of a cell with ink, relative to the cell's top.
void InkRows(const BakedFont& baked, int slot, int* first, int* last)
{
    // Both results stay at -1 if the cell has no ink.
    const uint16_t* r = baked.records[slot];
    *first = -1;
    *last = -1;
    for (int y = 0; y < r[3]; ++y)
        for (int x = 0; x < r[2]; ++x)
            if (baked.image.At(r[0] + x, r[1] + y) >> 24) {
                if (*first < 0)
                    *first = y;
                *last = y;
            }
}

// Bakes into files, then loads them with the game's CFont.
class BakedFontTest : public ::testing::Test {
protected:
    // Does the whole way from spec to usable font: bake to disk, hand the bytes to the engine
    // under content names, load. A baking error is recorded as a test failure here, so callers
    // only need to assert the result.
    bool BakeAndLoad(const FontBakeSpec& spec)
    {
        std::string error;
        if (!BakeFont(spec, dir.File("t.png"), dir.File("t.fnt"), &error, &baked)) {
            ADD_FAILURE() << error;
            return false;
        }
        std::string png = dir.Read("t.png"), fnt = dir.Read("t.fnt");
        engine.AddFile("fonts\\t.png", std::vector<uint8_t>(png.begin(), png.end()));
        engine.AddFile("fonts\\t.fnt", std::vector<uint8_t>(fnt.begin(), fnt.end()));
        // A new font for each call, so a test that bakes several times does not carry over glyphs
        // or margins.
        font = std::make_unique<CFont>();
        if (!font->Load("fonts\\t.fnt", "fonts\\t.png"))
            return false;
        // As "fonts\fonts.xml" would set them.
        font->marginW = spec.marginW;
        font->spaceWidth = baked.spaceWidth;
        return true;
    }

    TempDir dir;
    ResourceTestEngine engine;
    BakedFont baked;
    std::unique_ptr<CFont> font;
};

TEST_F(BakedFontTest, MeasuresAsFreeTypeLaidItOut)
{
    // The capitals in AVAWAY are pairs that kerning would pull together, so the text shows that
    // none is applied. The third text has Latin-1 bytes above 127.
    const char* texts[] = {"Hello, World!", "Quillmoor 6: AVAWAY jumps", "caf\xE9 na\xEFve \xC6ther", "ij|[]{}"};
    for (int margin : {-1, 0, 2}) {
        FontBakeSpec spec;
        spec.ttfPath = kSans;
        spec.pixelSize = 24;
        spec.marginW = margin;
        ASSERT_TRUE(BakeAndLoad(spec)) << "margin " << margin;
        FreeTypeLayout ft(kSans, 24);
        ASSERT_TRUE(ft.Ok());
        EXPECT_EQ(font->maxGlyphHeight, baked.lineHeight);
        // The margin is taken off the space width beforehand: an advance of 8 is stored as 6 for a
        // margin of 2, and as 9 for a margin of -1.
        EXPECT_EQ(baked.spaceWidth, ft.Advance(' ') - margin);
        for (const char* text : texts) {
            std::vector<int> pens = ft.Pens(text);
            // The last character's cell reaches -margin past FreeType's pen.
            EXPECT_DOUBLE_EQ(font->GetTextWidth(text, 1.0), pens.back() - margin) << text << ", margin " << margin;
            // Quads pile up in the engine, so they are cleared to count those of this text only.
            engine.quads.clear();
            font->Render(0, 0, text, 0xFFFFFFFFu, 1.0, -1);
            // Counts quads while i counts characters; the two drift apart because a space moves
            // the pen but draws nothing.
            size_t q = 0;
            for (size_t i = 0; text[i]; ++i) {
                if (text[i] == ' ')
                    continue;
                ASSERT_LT(q, engine.quads.size()) << text;
                EXPECT_FLOAT_EQ(engine.quads[q].v[0].x, static_cast<float>(pens[i]))
                    << "'" << text[i] << "' of " << text << ", margin " << margin;
                // Every quad starts at the top of the line, because the height of a letter is part
                // of its cell and not an offset applied at run time.
                EXPECT_FLOAT_EQ(engine.quads[q].v[0].y, 0.0f);
                ++q;
            }
            // Catches quads left over after the last visible character.
            EXPECT_EQ(q, engine.quads.size()) << text;
        }
    }
}

TEST_F(BakedFontTest, BaselineIsBakedIntoTopAlignedCells)
{
    FontBakeSpec spec;
    spec.ttfPath = kSans;
    spec.pixelSize = 32;
    ASSERT_TRUE(BakeAndLoad(spec));
    int first = 0, last = 0;
    // Letters on the baseline end on the row above it; descenders go below.
    for (char c : {'A', 'x', 'H', '1'}) {
        // The letters here stand on the baseline without dipping below it, so their last inked row
        // tells where the baseline lies in the cell.
        InkRows(baked, c - 33, &first, &last);
        EXPECT_EQ(last, baked.baseline - 1) << c;
        EXPECT_EQ(baked.records[c - 33][3], baked.lineHeight) << c;
    }
    InkRows(baked, 'g' - 33, &first, &last);
    EXPECT_GT(last, baked.baseline);
    // 'x' starts lower than 'H': the x-height is in the cell, not lost.
    int xFirst = 0, hFirst = 0;
    InkRows(baked, 'x' - 33, &xFirst, &last);
    InkRows(baked, 'H' - 33, &hFirst, &last);
    // Rows count downwards, so a larger first row means a lower top.
    EXPECT_GT(xFirst, hFirst);
    // The image is what FreeType drew: white with coverage as alpha.
    FreeTypeLayout ft(kSans, 32);
    // Equal sums mean that the glyph was neither clipped nor touched by a neighbouring cell.
    EXPECT_EQ(CellInk(baked, 'H' - 33), ft.Ink('H'));
    // The lower 24 bits are the colour. They are white even at the cell's corner, whatever the
    // coverage there.
    EXPECT_EQ(baked.image.At(baked.records['H' - 33][0], baked.records['H' - 33][1]) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(BakedFontTest, HighBytesLandInTheirRemappedSlots)
{
    FontBakeSpec spec;
    spec.ttfPath = kSans;
    spec.pixelSize = 20;
    // Without a margin, a single character's width equals its advance and can be compared directly
    // below.
    spec.marginW = 0;
    ASSERT_TRUE(BakeAndLoad(spec));
    FreeTypeLayout ft(kSans, 20);
    struct Case {
        int byte;
        uint32_t character; // what the byte must draw
    } cases[] = {
        {0xE9, 0x00E9}, // e acute: slot of 231
        {0xFF, 0x00FF},
        {0xA3, 0x00A3}, // pound: the first byte after the shared 160 slot
        {0xA1, 0x00A1}, // inverted exclamation: slot of 160
        {0xA2, 0x00A1}, // cent shares that slot
        {0x8C, 0x0152}, // code-page letter OE
        {0x99, 0x2122}, // trade mark
        {0x80, '~'},    // shares the tilde's slot
        {'~', '~'},
    };
    for (const Case& c : cases) {
        std::string text(1, static_cast<char>(c.byte));
        // The slot comes from the same remapping that the game uses, so the test follows a byte to
        // the cell that would really be drawn.
        int slot = CFont::RemapChar(static_cast<unsigned char>(c.byte)) - 33;
        EXPECT_DOUBLE_EQ(font->GetTextWidth(text.c_str(), 1.0), ft.Advance(c.character)) << "byte " << c.byte;
        EXPECT_EQ(CellInk(baked, slot), ft.Ink(c.character)) << "byte " << c.byte;
    }
    // Byte 160 is a space; a byte whose code-page slot is undefined has no glyph.
    EXPECT_DOUBLE_EQ(font->GetTextWidth("\xA0", 1.0), baked.spaceWidth);
    // Flags of 0 mark a slot without a glyph.
    EXPECT_EQ(font->glyphs[CFont::RemapChar(0x81) - 33].flags, 0);
}

TEST_F(BakedFontTest, SameSpecSameBytes)
{
    FontBakeSpec spec;
    spec.ttfPath = kSerifItalic;
    spec.pixelSize = 18;
    spec.colour = 0xFFE0A0;
    spec.imageWidth = 256;
    ASSERT_TRUE(BakeAndLoad(spec));
    std::string png = dir.Read("t.png"), fnt = dir.Read("t.fnt");
    // The second bake uses the same spec but other file names, so equal bytes also show that the
    // names do not get into the files.
    ASSERT_TRUE(BakeFont(spec, dir.File("u.png"), dir.File("u.fnt"), nullptr));
    EXPECT_EQ(dir.Read("u.png"), png);
    EXPECT_EQ(dir.Read("u.fnt"), fnt);
    // The game reads the table as a block of fixed size, so the file must have exactly that
    // length.
    EXPECT_EQ(fnt.size(), CFont::kTableSize);
    EXPECT_EQ(baked.image.width, 256);
    // Alpha is 0 but the colour is 0xFFE0A0. When neighbouring pixels are mixed in scaling, the
    // glyph edges then keep their colour.
    EXPECT_EQ(baked.image.At(0, 0), 0x00FFE0A0u) << "transparent pixels carry the glyph colour";
}

TEST(FontBake, Failures)
{
    TempDir dir;
    dir.Write("junk.ttf", std::string("not a font at all"));
    // Each case spoils one thing: the file, its content, the pixel size or the image width. A
    // glyph baked at 64 pixels cannot fit into an image 16 wide.
    struct Case {
        const char* what;
        std::string path;
        int size;
        int width;
    } cases[] = {
        {"missing font", "/nonexistent/font.ttf", 24, 512},
        {"not a font", dir.File("junk.ttf"), 24, 512},
        {"size 0", kSans, 0, 512},
        {"image narrower than a glyph", kSans, 64, 16},
    };
    for (const Case& c : cases) {
        FontBakeSpec spec;
        spec.ttfPath = c.path;
        spec.pixelSize = c.size;
        spec.imageWidth = c.width;
        BakedFont baked;
        std::string error;
        EXPECT_FALSE(BakeFontToMemory(spec, &baked, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Windows code page 1252 leaves 0x81 undefined, which is reported as 0. Byte 0x80 is the euro
    // sign, U+20AC, in this conversion, even though the baked slot for that byte shows the tilde.
    EXPECT_EQ(Cp1252ToUnicode(0x81), 0u);
    EXPECT_EQ(Cp1252ToUnicode(0x80), 0x20ACu);
    EXPECT_EQ(Cp1252ToUnicode('A'), static_cast<uint32_t>('A'));
}

} // namespace
