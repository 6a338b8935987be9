/*
 * The campaign's stage list.
 *
 * "level\levels.xml" holds one or more top-level "Levels" elements whose
 * children, in document order, are the campaign: "Level" (a match-3 level,
 * "number" = its level file) and the four mini-games "Solitaire", "Mahjong",
 * "Hog" and "Ftd" ("number" = the game's own number). Several "Levels"
 * elements are read one after the other as one list.
 *
 * A match-3 stage's number is its ordinal among the match-3 stages read so
 * far, so the n-th "Level" that made an entry is match-3 level n whatever
 * other stages lie between.
 */
#include "services/persistence/stage_list.h"

#include <climits>
#include <cstring>

#include "services/resources/xml_helper.h"

namespace {

// The file's numbers are read as C's atoi reads (a number at the start,
// whatever follows), saturating at the limits of int instead of overflowing.
constexpr unsigned kForm = XML_LEADING | XML_CLAMP;

// atoi without its undefined overflow; 0 when there is no number.
int SaturatingAtoi(const char* text)
{
    int n = 0;
    return XmlParseInt(text, &n, INT_MIN, INT_MAX, kForm) ? n : 0;
}

// The level file of a "Level" element: its "number" as an integer, or, when
// that fails or gives 0, the digits after the first character ("x12" is 12).
// False when the attribute is absent.
bool LevelFileNumber(const TiXmlElement* e, int* out)
{
    const char* text = e->Attribute("number");
    if (!text)
        return false;
    int n = 0;
    if (!XmlReadInt(e, "number", &n, INT_MIN, INT_MAX, kForm) || n == 0)
        n = text[0] ? SaturatingAtoi(text + 1) : 0;
    *out = n;
    return true;
}

bool MiniGameKind(const char* name, EStageKind* kind)
{
    static const struct {
        const char* name;
        EStageKind kind;
    } kinds[] = {
        { "Solitaire", STAGE_SOLITAIRE },
        { "Mahjong", STAGE_MAHJONG },
        { "Hog", STAGE_HOG },
        { "Ftd", STAGE_FTD },
    };
    for (const auto& k : kinds) {
        if (std::strcmp(name, k.name) == 0) {
            *kind = k.kind;
            return true;
        }
    }
    return false;
}

} // namespace

int StageList_Read(const TiXmlDocument& doc, CStageEntry* stages, int capacity)
{
    if (!stages || capacity <= 0)
        return 0;
    for (int i = 0; i < capacity; ++i)
        stages[i] = CStageEntry();

    int count = 0;
    int m3Count = 0;
    for (const TiXmlElement* list = doc.FirstChildElement("Levels"); list && count < capacity;
         list = list->NextSiblingElement("Levels")) {
        for (const TiXmlElement* e = list->FirstChildElement(); e && count < capacity; e = e->NextSiblingElement()) {
            const char* name = e->Value();
            EStageKind kind;
            if (std::strcmp(name, "Level") == 0) {
                int file = 0;
                if (!LevelFileNumber(e, &file))
                    continue;
                ++m3Count;
                CStageEntry& s = stages[count++];
                s.kind = STAGE_LEVEL;
                s.number = m3Count;
                s.levelFile = file;
                s.m3Ordinal = m3Count;
            } else if (MiniGameKind(name, &kind)) {
                int number = XmlIntOr(e, "number", 0, INT_MIN, INT_MAX, kForm);
                if (number == 0)
                    continue;
                CStageEntry& s = stages[count++];
                s.kind = kind;
                s.number = number;
            }
        }
    }
    return count;
}
