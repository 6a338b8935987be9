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

int ReadPosition(const TiXmlElement* e, const char* name)
{
    return XmlIntOr(e, name, 0, -XML_COORD_LIMIT, XML_COORD_LIMIT);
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
        if (XmlReadInt(e, "level", &value) && value == level)
            return e;
    }
    return nullptr;
}

} // namespace hog_ftd_local
