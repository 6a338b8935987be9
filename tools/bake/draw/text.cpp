#include "tools/bake/draw/text.h"

#include <cmath>

#include "services/resources/xml_helper.h"
#include "tools/bake/tree/content_tree.h"

namespace bake {

bool BakedFont::Load(const std::string& fntPath, const std::string& imagePath)
{
    std::vector<uint8_t> table;
    if (!ReadFile(fntPath, &table) || table.size() != 2048)
        return false;
    bool ok = imagePath.size() > 4 && Lower(imagePath.substr(imagePath.size() - 4)) == ".jpg"
        ? ReadJpeg(imagePath, &m_image)
        : ReadPng(imagePath, &m_image);
    if (!ok)
        return false;
    m_maxH = 0;
    for (int k = 0; k < 256; ++k) {
        const uint8_t* r = &table[size_t(k) * 8];
        Glyph& g = m_glyphs[k];
        g.x = r[0] | (r[1] << 8);
        g.y = r[2] | (r[3] << 8);
        g.w = r[4] | (r[5] << 8);
        g.h = r[6] | (r[7] << 8);
        g.exists = g.w > 0 && g.h > 0 && g.x + g.w <= m_image.Width() && g.y + g.h <= m_image.Height();
        if (g.exists && g.h > m_maxH)
            m_maxH = g.h;
    }
    return true;
}

int BakedFont::Slot(unsigned char c, bool* skip) const
{
    *skip = false;
    int code = c;
    if (code == 13) {
        *skip = true;
        return -1;
    }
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

float BakedFont::Advance(unsigned char c) const
{
    bool skip;
    int slot = Slot(c, &skip);
    if (skip)
        return 0;
    return slot >= 0 ? float(m_glyphs[slot].w) : float(m_spaceW);
}

float BakedFont::TextWidth(const std::string& text, float scale) const
{
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 13)
            continue;
        w += Advance(c == 10 ? ' ' : c) * scale;
        if (i + 1 < text.size())
            w += float(m_marginW) * scale;
    }
    return w;
}

float BakedFont::Draw(Image& img, float x, float y, const std::string& text, const Color& c, float scale) const
{
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        bool skip;
        int slot = Slot(ch, &skip);
        if (skip)
            continue;
        if (slot >= 0) {
            const Glyph& g = m_glyphs[slot];
            int w = int(std::lround(g.w * scale)), h = int(std::lround(g.h * scale));
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < w; ++dx) {
                    // Nearest texel of the glyph cell; the fonts are baked at the sizes they are used.
                    int sx = g.x + std::min(g.w - 1, int(float(dx) / scale));
                    int sy = g.y + std::min(g.h - 1, int(float(dy) / scale));
                    const Color& t = m_image.At(sx, sy);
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

const BakedFont* FontLibrary::Get(const std::string& name)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_read) {
        m_read = true;
        std::vector<uint8_t> xml;
        TiXmlDocument doc;
        if (ReadFile(DiskPath(m_root, "fonts\\fonts.xml"), &xml) && XmlParse(doc, xml.data(), xml.size())) {
            for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
                if (e->ValueStr() != "font")
                    continue;
                const char* n = e->Attribute("name");
                const char* tex = e->Attribute("tex");
                const char* fnt = e->Attribute("fnt");
                if (!n || !tex || !fnt)
                    continue;
                auto font = std::make_unique<BakedFont>();
                if (!font->Load(DiskPath(m_root, JoinGameName("fonts\\", fnt)), DiskPath(m_root, JoinGameName("fonts\\", tex))))
                    continue;
                font->SetMargins(XmlAttrInt(e, "marginw", -1), XmlAttrInt(e, "marginh", 0));
                font->SetSpaceWidth(XmlAttrInt(e, "spacew", 12));
                m_fonts.emplace(n, std::move(font));
            }
        }
    }
    auto it = m_fonts.find(name);
    return it == m_fonts.end() ? nullptr : it->second.get();
}

} // namespace bake
