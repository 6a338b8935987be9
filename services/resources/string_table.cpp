/*
 * The localised strings.
 *
 * "strings.xml" is a sequence of top-level elements; each "String" with an
 * "en" attribute makes one entry from its "tr", "png", "scale",
 * "line_space", "dx" and "dy" attributes (absent or unreadable numbers are
 * 0). Other elements, and a "String" without "en", are skipped. The first
 * entry of a key wins. The file is parsed in the legacy encoding, so bytes
 * above 127 reach the fonts as they stand.
 */
#include "services/resources/string_table.h"

#include <cstring>
#include <string_view>

#include "services/resources/xml_helper.h"

CStringTable* g_strings = nullptr;

namespace {

constexpr double kMaxScale = 1000.0;

void Fill(const TiXmlDocument& doc, std::map<std::string, StringEntry, std::less<>>& out)
{
    for (const TiXmlElement* e = doc.FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (std::strcmp(e->Value(), "String") != 0)
            continue;
        const char* key = e->Attribute("en");
        if (!key)
            continue;
        auto [it, inserted] = out.try_emplace(key);
        if (!inserted)
            continue;
        StringEntry& entry = it->second;
        entry.tr = XmlAttrText(e, "tr", "");
        entry.png = XmlAttrText(e, "png", "");
        // A scale, and offsets in virtual pixels that the layouts add to
        // positions: a refused value is the default (no scale, no offset).
        entry.scale = XmlDoubleOr(e, "scale", 0.0, -kMaxScale, kMaxScale);
        entry.line_space = XmlIntOr(e, "line_space", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
        entry.dx = XmlIntOr(e, "dx", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
        entry.dy = XmlIntOr(e, "dy", 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
    }
}

} // namespace

void CStringTable::Load()
{
    m_entries.clear();
    TiXmlDocument doc;
    if (XmlLoad(doc, "strings.xml"))
        Fill(doc, m_entries);
}

bool CStringTable::LoadFromMemory(const void* data, size_t size)
{
    m_entries.clear();
    TiXmlDocument doc;
    if (!data || !XmlParse(doc, data, size, "strings.xml"))
        return false;
    Fill(doc, m_entries);
    return true;
}

const StringEntry* CStringTable::Find(const char* key) const
{
    if (!key)
        return nullptr;
    auto it = m_entries.find(std::string_view(key));
    return it == m_entries.end() ? nullptr : &it->second;
}

const char* CStringTable::GetText(const char* key) const
{
    const StringEntry* entry = Find(key);
    return entry ? entry->tr.c_str() : key;
}

const char* CStringTable::GetPicture(const char* key, int* dx, int* dy) const
{
    const StringEntry* entry = Find(key);
    if (!entry)
        return nullptr;
    if (dx)
        *dx = entry->dx;
    if (dy)
        *dy = entry->dy;
    return entry->png.c_str();
}

bool CStringTable::Translate(const char** text, double* scale, int* lineSpace) const
{
    if (!text)
        return false;
    const StringEntry* entry = Find(*text);
    if (!entry || entry->tr.empty())
        return false;
    *text = entry->tr.c_str();
    if (scale)
        *scale = entry->scale;
    if (lineSpace)
        *lineSpace = entry->line_space;
    return true;
}

const char* Strings_GetText(const char* key)
{
    return g_strings ? g_strings->GetText(key) : key;
}
