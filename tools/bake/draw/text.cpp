/*
 * Turns a glyph table and its picture into words blended onto an Image. Load unpacks the table
 * into 256 cell rectangles, Slot maps each byte of a string to one of them, and TextWidth and Draw
 * step through a string by the same advance and margin rules, so a measured width agrees with the
 * drawn one. Load has to succeed before a font can draw glyphs; margins and space width are set
 * separately. FontLibrary parses the font list once, under its lock, and owns the fonts whose
 * pointers it hands out.
 */
#include "tools/bake/draw/text.h"

#include <cmath>

#include "services/resources/xml_helper.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

bool PictureFont::Load(const std::string& fntPath, const std::string& imagePath)
{
    // The size test also guards the loop below, which reads 256 records of 8 bytes without further
    // checks.
    std::vector<uint8_t> table;
    if (!ReadFile(fntPath, &table) || table.size() != 2048)
        return false;
    // Only the ending ".jpg" selects the JPEG reader; any other name, ".jpeg" included, goes to
    // the PNG reader.
    bool ok = imagePath.size() > 4 && Lower(imagePath.substr(imagePath.size() - 4)) == ".jpg"
        ? ReadJpeg(imagePath, &m_image)
        : ReadPng(imagePath, &m_image);
    if (!ok)
        return false;
    m_maxH = 0;
    for (int k = 0; k < 256; ++k) {
        const uint8_t* r = &table[size_t(k) * 8];
        Glyph& g = m_glyphs[k];
        // Fields are 16-bit, low byte first: bytes 0x2C 0x01 give 44 + 256 = 300.
        g.x = r[0] | (r[1] << 8);
        g.y = r[2] | (r[3] << 8);
        g.w = r[4] | (r[5] << 8);
        g.h = r[6] | (r[7] << 8);
        // A cell that is empty or reaches outside the image counts as missing and advances like a
        // space. Draw relies on this when it reads texels at scale 1 without a bounds check.
        g.exists = g.w > 0 && g.h > 0 && g.x + g.w <= m_image.Width() && g.y + g.h <= m_image.Height();
        if (g.exists && g.h > m_maxH)
            m_maxH = g.h;
    }
    return true;
}

int PictureFont::Slot(unsigned char c, bool* skip) const
{
    *skip = false;
    int code = c;
    if (code == 13) {
        *skip = true;
        return -1;
    }
    // The branches exclude each other, so no byte is remapped twice. Byte 160 becomes a space, 161
    // and 162 both become 160 (slot 127), and 128 becomes 126 (slot 93).
    if (code == 160)
        code = 32;
    else if (code == 161)
        code = 160;
    else if (code >= 128)
        code -= 2;
    if (code > 32 && code - 33 < 256 && m_glyphs[code - 33].exists)
        return code - 33;
    return -1;
}

Color PictureFont::Sample(const Glyph& g, float u, float v) const
{
    // Bilinear within the glyph's cell; outside it is transparent.
    auto texel = [&](int x, int y) {
        // The limit is the cell, not the image, so filtering never picks up ink from a
        // neighbouring glyph.
        if (x < 0 || y < 0 || x >= g.w || y >= g.h)
            return Color();
        return m_image.At(g.x + x, g.y + y);
    };
    // Floor is needed because u can be negative: at scale 2 the first pixel has u = -0.25, giving
    // x0 = -1 and fx = 0.75, where a plain cast would give 0 and a negative weight.
    int x0 = int(std::floor(u)), y0 = int(std::floor(v));
    float fx = u - float(x0), fy = v - float(y0);
    Color a = texel(x0, y0), b = texel(x0 + 1, y0), c = texel(x0, y0 + 1), d = texel(x0 + 1, y0 + 1);
    // Mix premultiplied so that transparent texels do not darken the edge.
    auto pm = [](const Color& t, float w) { return Color(t.r * t.a * w, t.g * t.a * w, t.b * t.a * w, t.a * w); };
    Color s[4] = {pm(a, (1 - fx) * (1 - fy)), pm(b, fx * (1 - fy)), pm(c, (1 - fx) * fy), pm(d, fx * fy)};
    Color out(0, 0, 0, 0);
    for (const Color& t : s) {
        out.r += t.r;
        out.g += t.g;
        out.b += t.b;
        out.a += t.a;
    }
    if (out.a <= 0)
        return Color();
    return Color(out.r / out.a, out.g / out.a, out.b / out.a, out.a);
}

float PictureFont::Advance(unsigned char c) const
{
    bool skip;
    int slot = Slot(c, &skip);
    if (skip)
        return 0;
    return slot >= 0 ? float(m_glyphs[slot].w) : float(m_spaceW);
}

float PictureFont::TextWidth(const std::string& text, float scale) const
{
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 13)
            continue;
        w += Advance(c == 10 ? ' ' : c) * scale;
        // The margin goes between bytes, not after the last: two 10-pixel glyphs with margin -1
        // measure 19.
        if (i + 1 < text.size())
            w += float(m_marginW) * scale;
    }
    return w;
}

float PictureFont::Draw(Image& img, float x, float y, const std::string& text, const Color& c, float scale) const
{
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        bool skip;
        int slot = Slot(ch, &skip);
        if (skip)
            continue;
        if (slot >= 0) {
            const Glyph& g = m_glyphs[slot];
            // Only the drawn size is rounded; the pen moves by the exact product, so rounding does
            // not add up along the line. A 7-pixel glyph at scale 1.5 covers 11 columns but
            // advances 10.5.
            int w = int(std::lround(g.w * scale)), h = int(std::lround(g.h * scale));
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx) {
                    Color t = scale == 1.0f ? m_image.At(g.x + dx, g.y + dy) : Sample(g, (float(dx) + 0.5f) / scale - 0.5f, (float(dy) + 0.5f) / scale - 0.5f);
                    img.Blend(int(std::floor(x)) + dx, int(std::floor(y)) + dy,
                        Color(t.r * c.r, t.g * c.g, t.b * c.b, t.a * c.a));
                }
            x += float(g.w) * scale;
        } else {
            x += float(m_spaceW) * scale;
        }
        if (i + 1 < text.size())
            x += float(m_marginW) * scale;
    }
    return x;
}

const PictureFont* FontLibrary::Get(const std::string& name)
{
    // Held through the first read as well, so a second thread waits for the complete map.
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_read) {
        // Set before the read, so a missing or malformed file is not tried again on later calls.
        m_read = true;
        std::vector<uint8_t> xml;
        TiXmlDocument doc;
        if (ReadFile(DiskPath(m_root, "fonts\\fonts.xml"), &xml) && XmlParse(doc, xml.data(), xml.size())) {
            // The font elements are siblings at the top level of the document, not children of a
            // root element.
            for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
                if (e->ValueStr() != "font")
                    continue;
                const char* n = e->Attribute("name");
                const char* tex = e->Attribute("tex");
                const char* fnt = e->Attribute("fnt");
                if (!n || !tex || !fnt)
                    continue;
                auto font = std::make_unique<PictureFont>();
                if (!font->Load(DiskPath(m_root, JoinGameName("fonts\\", fnt)), DiskPath(m_root, JoinGameName("fonts\\", tex))))
                    continue;
                font->SetMargins(XmlAttrInt(e, "marginw", -1), XmlAttrInt(e, "marginh", 0));
                font->SetSpaceWidth(XmlAttrInt(e, "spacew", 12));
                // With a repeated name the first font that loads is kept, since emplace does not
                // replace an entry.
                m_fonts.emplace(n, std::move(font));
            }
        }
    }
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

} // namespace bake
