/*
 * The font baker.
 *
 * 1. Pick a character for every glyph slot: bytes 33..255 in order, each
 *    through CFont's remapping to its slot, the first byte with a glyph in
 *    the font taking the slot.
 * 2. Render each with FreeType (hinted, 8-bit coverage) and note its
 *    advance and bitmap placement.
 * 3. The cell height covers the font's ascender and descender and any ink
 *    beyond them; the baseline sits at the same row of every cell.
 * 4. Cells go into rows of the image in slot order; the coverage becomes
 *    the alpha of the glyph colour.
 */
#include "tools/bake/fonts/font_baker.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "services/resources/font.h"

namespace {

// A null error just drops the message.
void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Must be declared before any FtFace that uses it: locals are destroyed in reverse order, and
// FT_Done_FreeType also frees the library's faces, so a face released after it would be freed
// twice.
struct FtLibrary {
    FT_Library lib = nullptr;
    ~FtLibrary()
    {
        if (lib)
            FT_Done_FreeType(lib);
    }
};

struct FtFace {
    FT_Face face = nullptr;
    ~FtFace()
    {
        if (face)
            FT_Done_Face(face);
    }
};

struct RenderedGlyph {
    bool present = false;
    int advance = 0;
    // left runs from the pen to the bitmap's first column; top counts upwards from the baseline to
    // its first row.
    int left = 0, top = 0; // bitmap position relative to pen and baseline
    int width = 0, rows = 0;
    std::vector<uint8_t> coverage; // width * rows
};

} // namespace

uint32_t Cp1252ToUnicode(unsigned char byte)
{
    static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    if (byte < 32 || byte == 127)
        return 0;
    if (byte >= 128 && byte < 160)
        return high[byte - 128];
    // Outside 128..159 the code page and Unicode agree, so the byte is the character.
    return byte;
}

// Writes each number low byte first, the layout PictureFont::Load reads: slot 1 starts at byte 8
// with its x. A slot without a glyph stays all zero, which readers see as an empty cell.
std::string BakedFont::Table() const
{
    std::string t(CFont::kTableSize, '\0');
    for (int k = 0; k < 256; ++k)
        for (int i = 0; i < 4; ++i) {
            t[k * 8 + i * 2] = static_cast<char>(records[k][i] & 0xFF);
            t[k * 8 + i * 2 + 1] = static_cast<char>(records[k][i] >> 8);
        }
    return t;
}

// Clears out first and fills it step by step, so after a failure it may hold partial results and
// must not be used.
bool BakeFontToMemory(const FontBakeSpec& spec, BakedFont* out, std::string* error)
{
    *out = BakedFont();
    out->marginW = spec.marginW;
    // The width limit keeps every x within the table's 16-bit fields.
    if (spec.pixelSize <= 0 || spec.pixelSize > 1000 || spec.imageWidth <= 0 || spec.imageWidth > 65535) {
        SetError(error, "font " + spec.ttfPath + ": size out of range");
        return false;
    }
    FtLibrary ft;
    if (FT_Init_FreeType(&ft.lib) != 0) {
        SetError(error, "FreeType does not start");
        return false;
    }
    FtFace f;
    if (FT_New_Face(ft.lib, spec.ttfPath.c_str(), 0, &f.face) != 0) {
        SetError(error, "cannot read the font " + spec.ttfPath);
        return false;
    }
    // A width of 0 tells FreeType to use the same size as the height.
    if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(spec.pixelSize)) != 0) {
        SetError(error, "font " + spec.ttfPath + ": no size " + std::to_string(spec.pixelSize));
        return false;
    }
    FT_Face face = f.face;

    // 1 and 2: a character per slot, rendered.
    std::vector<RenderedGlyph> slots(256);
    for (int b = 33; b < 256; ++b) {
        int code = CFont::RemapChar(static_cast<unsigned char>(b));
        // The slot is tested before the font is asked, so an earlier byte keeps it; a byte the
        // font lacks leaves the slot open for a later one.
        if (code <= 32 || code - 33 >= 256 || slots[code - 33].present)
            continue;
        uint32_t ch = Cp1252ToUnicode(static_cast<unsigned char>(b));
        // Index 0 is the font's missing-glyph box, which must not be baked as if it were the
        // character.
        FT_UInt index = ch ? FT_Get_Char_Index(face, ch) : 0;
        if (index == 0)
            continue;
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            SetError(error, "font " + spec.ttfPath + ": character " + std::to_string(ch) + " does not render");
            return false;
        }
        const FT_GlyphSlot g = face->glyph;
        RenderedGlyph& r = slots[code - 33];
        r.present = true;
        // Advances are in 1/64 pixel; adding 32 rounds to the nearest pixel, so 680 (10.625)
        // becomes 712 >> 6 = 11.
        r.advance = static_cast<int>((g->advance.x + 32) >> 6);
        r.left = g->bitmap_left;
        r.top = g->bitmap_top;
        r.width = static_cast<int>(g->bitmap.width);
        r.rows = static_cast<int>(g->bitmap.rows);
        // The coverage is copied because the next FT_Load_Glyph reuses the face's glyph slot.
        r.coverage.resize(static_cast<size_t>(r.width) * r.rows);
        // Source rows are pitch bytes apart, which can be more than the width, while the copy is
        // packed tightly.
        for (int y = 0; y < r.rows; ++y)
            for (int x = 0; x < r.width; ++x)
                r.coverage[static_cast<size_t>(y) * r.width + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
    }

    // The space's advance, for "spacew".
    FT_UInt spaceIndex = FT_Get_Char_Index(face, ' ');
    // Without a space glyph a third of the pixel size stands in: 8 for size 24.
    int spaceAdvance = spec.pixelSize / 3;
    if (spaceIndex && FT_Load_Glyph(face, spaceIndex, FT_LOAD_DEFAULT) == 0)
        spaceAdvance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
    // The margin is added again between characters when text is drawn: an advance of 8 with margin
    // -1 is stored as 9, and 9 - 1 gives 8.
    out->spaceWidth = spaceAdvance - spec.marginW;

    // 3: one cell height and baseline for all.
    int above = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    // The descender is negative below the baseline. Adding 63 rounds up, so -323 (just over 5
    // pixels) reserves 6 rows.
    int below = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
    for (const RenderedGlyph& r : slots) {
        if (!r.present)
            continue;
        above = std::max(above, r.top);
        // Rows not above the baseline lie below it: 20 rows with top 15 need 5.
        below = std::max(below, r.rows - r.top);
        ++out->glyphCount;
    }
    if (out->glyphCount == 0) {
        SetError(error, "font " + spec.ttfPath + " has none of the characters");
        return false;
    }
    out->baseline = above;
    out->lineHeight = above + below;

    // 4: cells in rows.
    const int pad = std::max(spec.padding, 0);
    const int cellH = out->lineHeight;
    int x = pad, y = pad;
    for (int k = 0; k < 256; ++k) {
        const RenderedGlyph& r = slots[k];
        if (!r.present)
            continue;
        // At least 1, because a cell of zero width would be read back as a missing glyph.
        int cellW = std::max(1, r.advance - spec.marginW);
        // A cell that fails here would not fit even an empty row, so wrapping could not help.
        if (cellW + 2 * pad > spec.imageWidth) {
            SetError(error, "font " + spec.ttfPath + ": a glyph is wider than the image");
            return false;
        }
        // With width 512 and padding 2, a 12-pixel cell at x = 500 would end at 514, so it moves
        // to x = 2 on the next row.
        if (x + cellW + pad > spec.imageWidth) {
            x = pad;
            y += cellH + pad;
        }
        out->records[k][0] = static_cast<uint16_t>(x);
        out->records[k][1] = static_cast<uint16_t>(y);
        out->records[k][2] = static_cast<uint16_t>(cellW);
        out->records[k][3] = static_cast<uint16_t>(cellH);
        x += cellW + pad;
        // This sum is also where the next row would start, so the test keeps each stored y within
        // 16 bits.
        if (y + cellH + pad > 65535) {
            SetError(error, "font " + spec.ttfPath + ": the glyphs do not fit a 65535-pixel image");
            return false;
        }
    }
    const int height = y + cellH + pad;

    // The background has the glyph colour at zero alpha, so filtering at a glyph's edge does not
    // mix in another colour.
    const uint32_t rgb = spec.colour & 0x00FFFFFFu;
    out->image = BakeImage(spec.imageWidth, height, rgb);
    for (int k = 0; k < 256; ++k) {
        const RenderedGlyph& r = slots[k];
        if (!r.present)
            continue;
        const int cx = out->records[k][0], cy = out->records[k][1], cw = out->records[k][2];
        for (int gy = 0; gy < r.rows; ++gy) {
            // Puts the baseline on the same row in each cell: with baseline 20 and top 15, the
            // first bitmap row lands on row 5.
            int py = out->baseline - r.top + gy;
            if (py < 0 || py >= cellH)
                continue;
            for (int gx = 0; gx < r.width; ++gx) {
                int px = r.left + gx;
                // Without this cut, overhanging ink would land in the padding or in a neighbour's
                // cell. Only the sides lose ink, since the cell height already covers every glyph.
                if (px < 0 || px >= cw)
                    continue;
                uint8_t a = r.coverage[static_cast<size_t>(gy) * r.width + gx];
                out->image.At(cx + px, cy + py) = (uint32_t(a) << 24) | rgb;
            }
        }
    }
    return true;
}

bool BakeFont(const FontBakeSpec& spec, const std::string& outPng, const std::string& outFnt, std::string* error,
              BakedFont* result)
{
    // Stands in when the caller passes no result.
    auto local = std::make_unique<BakedFont>();
    BakedFont* baked = result ? result : local.get();
    if (!BakeFontToMemory(spec, baked, error))
        return false;
    // The image is written first; if that fails no table is written, but a failed table leaves the
    // new image on disk.
    if (!BakeWritePng(baked->image, outPng, error))
        return false;
    std::string table = baked->Table();
    return BakeWriteFile(outFnt, table.data(), table.size(), error);
}
