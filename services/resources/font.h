#ifndef SERVICES_RESOURCES_FONT_H
#define SERVICES_RESOURCES_FONT_H
/*
 * Bitmap fonts: a glyph image and a 2048-byte glyph table (".fnt").
 *
 * The table holds 256 records of four little-endian u16 values x, y, w, h
 * (the glyph's rectangle in the image); record k serves character code
 * k + 33 after remapping (see RemapChar). A record with w or h 0 means no
 * glyph. Glyphs are top-aligned: every glyph of a line is drawn from the
 * same y, so each cell carries its own offset below the line's top.
 *
 * Text is single-byte; widths are in virtual-screen pixels: glyph pixels
 * times scaleX (the screen scale) times the caller's scale. The resource
 * cache makes and owns every font (CResourceCache::GetFont); a caller with a
 * null font draws no text. Main thread only.
 */
#include <cstdint>

#include "engine/engine.h"

class CFont;

// A test instrument: when set, called with every text that CFont::Render
// draws, before it is drawn. Null (the default) in the game.
using FontDrawObserver = void (*)(const CFont* font, double x, double y, const char* text, uint32_t colour, double scale);
extern FontDrawObserver g_fontDrawObserver;

class CFont {
public:
    // One glyph record.
    struct Glyph {
        float tx0 = 0.0f, ty0 = 0.0f, tx1 = 0.0f, ty1 = 0.0f;
        uint8_t flags = 0; // bit 0: the glyph exists
        uint16_t width = 0, height = 0;
    };

    // Size of a glyph table file.
    static constexpr uint32_t kTableSize = 2048;

    CFont() = default;
    // Frees the glyph image.
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Reads the glyph table and the glyph image (both through the engine's
    // resource loader). False when the table is missing or not exactly
    // 2048 bytes, or the image does not load. Records with a rectangle
    // outside the image are skipped and logged. Sets spaceWidth to 12.
    bool Load(const char* fntPath, const char* imagePath);
    // Frees the glyph image, if any.
    void FreeTexture();

    // The code whose glyph draws byte c, or -1 for a byte that is skipped
    // entirely (13): 160 becomes a space (32), 161 becomes 160, any other
    // code of 128 or more is lowered by 2.
    static int RemapChar(unsigned char c);

    // The width of the text on one line (a line feed counts as a space);
    // 0 for null.
    double GetTextWidth(const char* text, double scale) const;
    // maxGlyphHeight * scaleY * scale.
    double GetLineHeight(double scale) const;
    // Breaks the text in place to maxWidth: wherever a line grows wider, its
    // last space at or before that point becomes a line feed. A line
    // without such a space is left as it is. Null does nothing.
    void WrapText(char* text, double scale, double maxWidth) const;
    // Draws the text with its first line's top-left at (x, y) in the colour
    // (ARGB) with blend mode blend (-1: BLEND_DEFAULT). A line feed starts a
    // new line at x, lower by (maxGlyphHeight + marginH) * scaleY * scale.
    // Returns the x after the last character.
    double Render(double x, double y, const char* text, uint32_t colour, double scale, int blend) const;
    // Render in white with the alpha byte of alpha (clamped to 0..1).
    double RenderAlpha(double x, double y, const char* text, double alpha, double scale, int blend) const;

    double scaleX = 1.0, scaleY = 1.0;
    HTEXTURE texture = 0;
    int spaceWidth = 12; // advance of a space and of every character without a glyph, glyph pixels
    int marginW = -1;    // extra advance between two characters
    int marginH = 0;     // extra distance between lines
    int maxGlyphHeight = 0;
    Glyph glyphs[256];

private:
    // The glyph drawing byte c, or null when c advances by a space.
    const Glyph* GlyphFor(unsigned char c) const;
    // The advance of byte c in glyph pixels, without the margin.
    int AdvanceOf(unsigned char c) const;
};

#endif
