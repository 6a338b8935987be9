/*
 * Reading the picture games' level files ("hog\layouts.xml",
 * "ftd\layouts.xml"): both are a list of top-level "layout" elements, one
 * per level, each naming its background and holding one "picture" element
 * per item.
 */
#include <cstdio>
#include <cstring>

#include "minigames/hog_ftd/hog_ftd_local.h"
#include "services/resources/xml_helper.h"

namespace hog_ftd_local {

namespace {
constexpr int kPositionLimit = 100000;
}

int ReadPosition(const TiXmlElement* e, const char* name)
{
    int value = 0;
    if (!XmlAttrInt(e, name, &value) || value < -kPositionLimit || value > kPositionLimit)
        return 0;
    return value;
}

bool LevelPictureName(char* buffer, size_t size, const char* folder, int level, const char* name)
{
    if (!name || !*name)
        return false;
    int n = std::snprintf(buffer, size, "%s\\%d\\%s", folder, level, name);
    return n > 0 && size_t(n) < size;
}

const TiXmlElement* FindLevelLayout(const TiXmlDocument& doc, int level)
{
    for (const TiXmlElement* e = doc.FirstChildElement("layout"); e; e = e->NextSiblingElement("layout")) {
        int value = 0;
        if (XmlAttrInt(e, "level", &value) && value == level)
            return e;
    }
    return nullptr;
}

} // namespace hog_ftd_local
