#ifndef TOOLS_BAKE_DRAW_TEXT_H
#define TOOLS_BAKE_DRAW_TEXT_H
/*
 * Text in baked pictures, drawn with the game's own bitmap fonts: the glyph
 * image and 2048-byte glyph table that "fonts\fonts.xml" names, laid out as
 * the game lays them out (the same character remapping, advances, space
 * width and margins), so a title baked into a picture matches the same
 * words drawn by the game.
 */
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "tools/bake/draw/image.h"

namespace bake {

class PictureFont {
public:
    // Loads the glyph table and image; false when either is missing or the
    // table is not 2048 bytes.
    bool Load(const std::string& fntPath, const std::string& imagePath);

    void SetMargins(int marginW, int marginH) { m_marginW = marginW; m_marginH = marginH; }
    void SetSpaceWidth(int w) { m_spaceW = w; }

    // Width in pixels at the given scale; a line feed counts as a space.
    float TextWidth(const std::string& text, float scale) const;
    // The tallest glyph times scale.
    float LineHeight(float scale) const { return float(m_maxH) * scale; }

    // Draws one line with its top-left corner at (x, y), tinted with c
    // (the glyph image's colour times c). Returns the x after the text.
    float Draw(Image& img, float x, float y, const std::string& text, const Color& c, float scale) const;

private:
    struct Glyph {
        int x = 0, y = 0, w = 0, h = 0;
        bool exists = false;
    };
    // The glyph slot of a byte after remapping, or -1 for an advance of a
    // space; skip is set for a byte that neither draws nor advances.
    int Slot(unsigned char c, bool* skip) const;
    float Advance(unsigned char c) const;
    // The glyph image at (u, v) within the glyph's cell, filtered.
    Color Sample(const Glyph& g, float u, float v) const;

    Image m_image;
    Glyph m_glyphs[256];
    int m_spaceW = 12;
    int m_marginW = -1;
    int m_marginH = 0;
    int m_maxH = 0;
};

// The fonts of a baked tree by name, read from its "fonts\fonts.xml" on
// first use. Safe to call from several threads.
class FontLibrary {
public:
    explicit FontLibrary(std::string treeRoot) : m_root(std::move(treeRoot)) {}

    // Null when the font is not in fonts.xml or does not load.
    const PictureFont* Get(const std::string& name);

private:
    std::string m_root;
    std::mutex m_lock;
    bool m_read = false;
    std::map<std::string, std::unique_ptr<PictureFont>> m_fonts;
};

} // namespace bake

#endif
