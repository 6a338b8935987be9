/*
 * Bitmap fonts: loading, measuring, wrapping and drawing single-byte text.
 *
 * Every operation walks the text the same way: a byte 13 is not there at
 * all; every other byte advances by its glyph's width, or by spaceWidth
 * when it has no glyph (spaces, control codes, missing glyphs), and
 * between two characters marginW is added. All three are glyph pixels,
 * scaled by scaleX and the caller's scale.
 */
#include "services/resources/font.h"

#include "services/resources/texture.h"

namespace {

// Load turns the raw glyph table into texture coordinates and sizes once, so that measuring,
// wrapping and drawing only look glyphs up. GetTextWidth, WrapText and Render all go through
// GlyphFor, which remaps the byte and gives null for blanks, and each keeps a flag for the first
// character so that the margin falls only between characters. WrapText edits the caller's buffer,
// and Render later turns the line feeds it left into new lines. Before a successful Load every
// character is a blank of spaceWidth.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

} // namespace

CFont::~CFont() { FreeTexture(); }

int CFont::RemapChar(unsigned char c)
{
    if (c == 13)
        return -1;
    // 160 and 161 must be tested before the general rule, which would turn them into 158 and 159.
    if (c == 160)
        return 32;
    if (c == 161)
        return 160;
    if (c >= 128)
        return c - 2;
    return c;
}

const CFont::Glyph* CFont::GlyphFor(unsigned char c) const
{
    int code = RemapChar(c);
    // This also catches the -1 of a skipped byte. The highest code is 253 (byte 255), so the index
    // below stays within 0 to 220.
    if (code <= 32)
        return nullptr;
    const Glyph& g = glyphs[code - 33];
    return (g.flags & 1) ? &g : nullptr;
}

int CFont::AdvanceOf(unsigned char c) const
{
    const Glyph* g = GlyphFor(c);
    return g ? g->width : spaceWidth;
}

bool CFont::Load(const char* fntPath, const char* imagePath)
{
    if (!g_engine || !fntPath || !imagePath)
        return false;
    uint32_t size = 0;
    void* table = g_engine->Resource_Load(fntPath, &size);
    if (!table)
        return false;
    // The exact size guarantees that the 256 records of 8 bytes read below lie inside the table.
    if (size != kTableSize) {
        g_engine->System_Log("Font table %s: %u bytes instead of %u", fntPath, size, kTableSize);
        g_engine->Resource_Free(table);
        return false;
    }
    HTEXTURE tex = g_engine->Texture_Load(imagePath, 0, false);
    if (!tex) {
        g_engine->Resource_Free(table);
        return false;
    }
    // The old image goes only once both new resources are there, so a failed Load leaves the font
    // as it was.
    FreeTexture();
    texture = tex;
    int texW = g_engine->Texture_GetWidth(tex, false);
    int texH = g_engine->Texture_GetHeight(tex, false);
    int imageW = g_engine->Texture_GetWidth(tex, true);
    int imageH = g_engine->Texture_GetHeight(tex, true);
    if (imageW <= 0 || imageH <= 0) {
        imageW = texW;
        imageH = texH;
    }

    const uint8_t* rec = static_cast<const uint8_t*>(table);
    maxGlyphHeight = 0;
    for (int k = 0; k < 256; ++k, rec += 8) {
        // Clearing first removes a glyph of an earlier Load when this record is empty or refused.
        glyphs[k] = Glyph();
        int gx = ReadU16(rec), gy = ReadU16(rec + 2), gw = ReadU16(rec + 4), gh = ReadU16(rec + 6);
        if (gw == 0 || gh == 0)
            continue;
        // A rectangle reaching outside the image would draw whatever lies
        // beyond it; such a glyph is left out.
        if (gx + gw > imageW || gy + gh > imageH || texW <= 0 || texH <= 0) {
            g_engine->System_Log("Font table %s: glyph %d (%d,%d %dx%d) outside the %dx%d image", fntPath, k + 33,
                                 gx, gy, gw, gh, imageW, imageH);
            continue;
        }
        Glyph& g = glyphs[k];
        // The bounds check uses the image size, but coordinates are fractions of the texture size,
        // which can differ. In a texture 256 wide, x 64 and width 16 give 0.25 to 0.3125.
        g.tx0 = static_cast<float>(gx) / static_cast<float>(texW);
        g.ty0 = static_cast<float>(gy) / static_cast<float>(texH);
        g.tx1 = static_cast<float>(gx + gw) / static_cast<float>(texW);
        g.ty1 = static_cast<float>(gy + gh) / static_cast<float>(texH);
        g.width = static_cast<uint16_t>(gw);
        g.height = static_cast<uint16_t>(gh);
        g.flags = 1;
        if (gh > maxGlyphHeight)
            maxGlyphHeight = gh;
    }
    spaceWidth = 12;
    g_engine->Resource_Free(table);
    return true;
}

void CFont::FreeTexture()
{
    if (texture && g_engine)
        g_engine->Texture_Free(texture);
    // Zeroing the handle keeps a later call, such as the destructor's, from freeing it twice.
    texture = 0;
}

double CFont::GetTextWidth(const char* text, double scale) const
{
    if (!text)
        return 0.0;
    // Whole glyph pixels are summed and scaled once at the end: widths 10 and 8 with margin -1
    // give 17, or 25.5 at a total scale of 1.5.
    long long pixels = 0;
    bool first = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == 13)
            continue;
        if (!first)
            pixels += marginW;
        pixels += AdvanceOf(*p);
        first = false;
    }
    return static_cast<double>(pixels) * scaleX * scale;
}

double CFont::GetLineHeight(double scale) const { return maxGlyphHeight * scaleY * scale; }

void CFont::WrapText(char* text, double scale, double maxWidth) const
{
    if (!text)
        return;
    const double unit = scaleX * scale;
    double width = 0.0;
    size_t lineStart = 0;
    bool first = true;
    for (size_t i = 0; text[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 13)
            continue;
        if (c == 10) {
            width = 0.0;
            lineStart = i + 1;
            first = true;
            continue;
        }
        if (!first)
            width += marginW * unit;
        width += AdvanceOf(c) * unit;
        first = false;
        if (width <= maxWidth)
            continue;
        // The search stops at the start of the current line: a space of an
        // earlier line that already fits is never broken.
        size_t j = i + 1;
        // j ends one past the space. With advances of 10, no margin and maxWidth 55, "aaa bbb"
        // overflows at index 5, j goes from 6 back to 4, and the space at index 3 becomes the line
        // feed.
        while (j > lineStart && text[j - 1] != ' ')
            --j;
        // A word too long for the line stays whole. The width stays too large, so the next space
        // reached is itself broken.
        if (j == lineStart)
            continue;
        text[j - 1] = '\n';
        width = 0.0;
        lineStart = j;
        first = true;
        // The loop's increment resumes at j, so the characters moved to the new line are measured
        // again from zero.
        i = j - 1;
    }
}

FontDrawObserver g_fontDrawObserver = nullptr;

double CFont::Render(double x, double y, const char* text, uint32_t colour, double scale, int blend) const
{
    if (!text)
        return x;
    if (g_fontDrawObserver)
        g_fontDrawObserver(this, x, y, text, colour, scale);
    if (blend == -1)
        blend = BLEND_DEFAULT;
    const double unitX = scaleX * scale;
    const double unitY = scaleY * scale;
    const double startX = x;
    bool first = true;
    // One quad serves all glyphs; only its corners and texture coordinates change in the loop.
    engineQuad q;
    q.tex = texture;
    q.blend = blend;
    for (int i = 0; i < 4; ++i) {
        q.v[i].z = 0.0f;
        q.v[i].col = colour;
    }
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        unsigned char c = *p;
        if (c == 13)
            continue;
        if (c == 10) {
            x = startX;
            y += (maxGlyphHeight + marginH) * unitY;
            first = true;
            continue;
        }
        if (!first)
            x += marginW * unitX;
        first = false;
        const Glyph* g = GlyphFor(c);
        if (!g) {
            x += spaceWidth * unitX;
            continue;
        }
        double w = g->width * unitX;
        // Without an engine nothing is drawn, but x still advances, so the returned position is
        // the same.
        if (g_engine) {
            // The pen position stays in double and is narrowed only for the corners, so rounding
            // does not build up along the line.
            float x0 = static_cast<float>(x), x1 = static_cast<float>(x + w);
            float y0 = static_cast<float>(y), y1 = static_cast<float>(y + g->height * unitY);
            q.v[0].x = x0, q.v[0].y = y0, q.v[0].tx = g->tx0, q.v[0].ty = g->ty0;
            q.v[1].x = x1, q.v[1].y = y0, q.v[1].tx = g->tx1, q.v[1].ty = g->ty0;
            q.v[2].x = x1, q.v[2].y = y1, q.v[2].tx = g->tx1, q.v[2].ty = g->ty1;
            q.v[3].x = x0, q.v[3].y = y1, q.v[3].tx = g->tx0, q.v[3].ty = g->ty1;
            g_engine->Gfx_RenderQuad(&q);
        }
        x += w;
    }
    return x;
}

double CFont::RenderAlpha(double x, double y, const char* text, double alpha, double scale, int blend) const
{
    return Render(x, y, text, (AlphaToByte(alpha) << 24) | 0x00FFFFFFu, scale, blend);
}
