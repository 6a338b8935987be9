#ifndef TOOLS_BAKE_FONTS_FONT_BAKER_H
#define TOOLS_BAKE_FONTS_FONT_BAKER_H
/*
 * The font baker: rasterises a TrueType font with FreeType into a glyph
 * image (PNG) and its 2048-byte glyph table (".fnt") for CFont.
 *
 * Every glyph gets a cell of the same height: the line's top to its
 * bottom, with the glyph drawn on a common baseline, so CFont's top-aligned
 * drawing puts every glyph where FreeType's layout puts it. A cell is as
 * wide as the glyph's hinted advance less the margin the font will be given
 * ("marginw" in "fonts\fonts.xml"), so CFont's pen positions match
 * FreeType's (no kerning). Ink left of the pen or beyond the cell is cut.
 *
 * Bytes are characters of the Windows Western code page (1252). Each lands
 * in the glyph slot that CFont's remapping reads for it; where two bytes
 * share a slot, the lower byte's character wins (so byte 128 draws '~' and
 * byte 162 draws the glyph of 161).
 *
 * The same spec gives the same bytes on every run.
 */
#include <cstdint>
#include <string>

#include "tools/bake/atlas/png_image.h"

struct FontBakeSpec {
    std::string ttfPath;       // e.g. "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    int pixelSize = 24;        // FreeType pixel size (em height)
    int marginW = -1;          // the "marginw" the font is given in fonts.xml
    uint32_t colour = 0xFFFFFF; // 0xRRGGBB of the glyphs; white lets the game tint them
    int imageWidth = 512;      // width of the glyph image; its height follows
    int padding = 2;           // transparent pixels between cells
};

struct BakedFont {
    BakeImage image;
    uint16_t records[256][4] = {}; // x, y, w, h per slot (slot k: code k + 33)
    int spaceWidth = 0;  // "spacew" for fonts.xml: the space's advance less marginW
    int marginW = 0;     // as in the spec
    int lineHeight = 0;  // cell height: CFont's maxGlyphHeight
    int baseline = 0;    // baseline row within a cell
    int glyphCount = 0;

    // The ".fnt" bytes.
    std::string Table() const;
};

// Bakes into memory. False (and the reason) when the font cannot be read,
// has none of the characters, or does not fit a 65535-pixel image.
bool BakeFontToMemory(const FontBakeSpec& spec, BakedFont* out, std::string* error);
// Bakes and writes the glyph image and the glyph table; result may be null.
bool BakeFont(const FontBakeSpec& spec, const std::string& outPng, const std::string& outFnt, std::string* error,
              BakedFont* result = nullptr);

// The Unicode character of a byte of code page 1252; 0 for the five
// undefined bytes and for control codes.
uint32_t Cp1252ToUnicode(unsigned char byte);

#endif
