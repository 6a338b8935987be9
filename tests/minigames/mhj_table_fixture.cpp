/*
 * Turns compact text and the demo layout file into blocks, and plays a deal's plan back against
 * the freedom and matching rules. The demo helpers read the file afresh on each call and hand its
 * text to the XML parser or to the table's own reader. The replay needs a dealt table and changes
 * tile states as it walks the plan, so a second replay needs a new deal.
 */
#include "minigames/mhj_table_fixture.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "services/resources/xml_helper.h"
#include "support/test_support.h"

std::vector<CMhjBlock> MhjBlocks(const std::string& text)
{
    std::vector<CMhjBlock> out;
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        CMhjBlock b;
        // The count of converted numbers decides: "2,2,0" gives 3 and is kept with t at -1,
        // "2,2,0,7" gives 4 and keeps the 7, and fewer than three drops the item silently.
        int n = std::sscanf(item.c_str(), "%d,%d,%d,%d", &b.x, &b.y, &b.h, &b.t);
        if (n < 4)
            b.t = -1;
        if (n >= 3)
            out.push_back(b);
    }
    return out;
}

std::string MhjDemoLayoutText()
{
    std::ifstream in(SourceDir() + "/content/graph/pyramid/Layout.xml", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<int> MhjDemoLevels()
{
    std::string text = MhjDemoLayoutText();
    TiXmlDocument doc;
    XmlParse(doc, text.data(), text.size());
    // The set merges repeated levels and sorts them; an element without a level counts as 0.
    std::set<int> levels;
    for (const TiXmlElement* e = doc.FirstChildElement("layout"); e; e = e->NextSiblingElement("layout"))
        levels.insert(XmlAttrInt(e, "level", 0));
    return std::vector<int>(levels.begin(), levels.end());
}

std::vector<CMhjBlock> MhjDemoBlocks(int level)
{
    std::string text = MhjDemoLayoutText();
    std::vector<CMhjBlock> blocks;
    CMhjTable::ReadLayout(text.data(), text.size(), level, &blocks);
    return blocks;
}

bool MhjReplayPlan(CMhjTable& table, std::string* why)
{
    CMhjTile* held = nullptr;
    // The held tile is accepted first, because its state is no longer MHJ_TILE_TABLE and the
    // second test would refuse it.
    auto freeNow = [&](CMhjTile* t) { return t == held || (t->state == MHJ_TILE_TABLE && !t->IsBlocked()); };
    int step = 0;
    for (const CMhjDealStep& s : table.DealPlan()) {
        ++step;
        std::string at = "step " + std::to_string(step) + ": ";
        if (s.toSlot) {
            if (held) {
                *why = at + "a second tile set aside";
                return false;
            }
            if (!freeNow(s.first)) {
                *why = at + "the tile set aside is not free";
                return false;
            }
            table.LeaveGrid(s.first);
            s.first->state = MHJ_TILE_HELD;
            s.first->layer = MHJ_LAYER_HELD;
            held = s.first;
            continue;
        }
        if (!s.second) {
            *why = at + "a lone tile is left";
            return false;
        }
        if (s.first == s.second || !freeNow(s.first) || !freeNow(s.second)) {
            *why = at + "the pair is not free";
            return false;
        }
        if (!CMhjTable::KindsMatch(s.first->kind, s.second->kind)) {
            *why = at + "the pair's symbols do not match";
            return false;
        }
        // Changing the state is enough to free the neighbours, since tiles that are not on the
        // table do not block.
        s.first->state = MHJ_TILE_REMOVED;
        s.second->state = MHJ_TILE_REMOVED;
        if (s.first == held || s.second == held)
            held = nullptr;
    }
    if (table.CountRemaining() != 0) {
        *why = std::to_string(table.CountRemaining()) + " tiles left at the end";
        return false;
    }
    return true;
}
