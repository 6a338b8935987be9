#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "content/content_baked.h"
#include "services/resources/xml_helper.h"
#include "support/test_support.h"

namespace {

struct Row {
    int line = 0;
    std::string file;
    bool wholeFile = false; // id "-"
    int id = 0;
    std::string kind;
};

bool ReadTable(const std::string& path, std::vector<Row>* rows, std::string* why)
{
    std::ifstream in(path);
    if (!in) {
        *why = "cannot read " + path;
        return false;
    }
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        size_t hash = text.find('#');
        if (hash != std::string::npos)
            text.erase(hash);
        std::istringstream cols(text);
        Row r;
        std::string id, extra;
        if (!(cols >> r.file))
            continue;
        if (!(cols >> id >> r.kind) || (cols >> extra)) {
            *why = path + ":" + std::to_string(line) + ": needs three columns";
            return false;
        }
        r.line = line;
        if (id == "-") {
            r.wholeFile = true;
        } else {
            char* end = nullptr;
            long v = std::strtol(id.c_str(), &end, 10);
            if (*end || id.empty()) {
                *why = path + ":" + std::to_string(line) + ": the id is not a number";
                return false;
            }
            r.id = int(v);
        }
        rows->push_back(r);
    }
    return true;
}

// What the game's loaders would make of one file: its kind of root and the
// kinds of the elements or widgets of each id, read as the loaders read them
// (every "ElementsList" of a layout; the children of a window's root).
struct Loaded {
    std::string root; // "ElementsList", "window" or what the file starts with
    std::map<int, std::set<std::string>> kinds;
    std::vector<std::string> problems;
};

const std::set<std::string> kLayoutElements = {"Texture", "Scn", "Ps", "Psb", "Text", "Mask", "Button", "Touch",
    "Checkbox", "Slider", "Sequence", "Ghost", "Special"};
const std::set<std::string> kWidgets = {"button", "edit", "list", "label", "image", "slider", "checkbox"};

Loaded Load(const std::vector<uint8_t>& bytes)
{
    Loaded out;
    TiXmlDocument doc;
    if (!XmlParse(doc, bytes.data(), bytes.size())) {
        out.problems.push_back("does not parse");
        return out;
    }
    const TiXmlElement* first = doc.FirstChildElement();
    if (!first) {
        out.problems.push_back("holds no element");
        return out;
    }
    if (first->ValueStr() == "window") {
        out.root = "window";
        for (const char* a : {"w", "h", "id"}) {
            int v;
            if (!XmlAttrInt(first, a, &v))
                out.problems.push_back(std::string("the window lacks its whole number \"") + a + "\"");
        }
        std::set<int> ids;
        for (const TiXmlElement* e = first->FirstChildElement(); e; e = e->NextSiblingElement()) {
            if (!kWidgets.count(e->ValueStr()))
                continue;
            int id;
            if (!XmlAttrInt(e, "id", &id) || !XmlAttrInt(e, "x", &id) || !XmlAttrInt(e, "y", &id)) {
                out.problems.push_back("a <" + e->ValueStr() + "> lacks x, y or id");
                continue;
            }
            XmlAttrInt(e, "id", &id);
            // A repeated id fails the whole window, except for images.
            if (e->ValueStr() != "image" && !ids.insert(id).second)
                out.problems.push_back("the id " + std::to_string(id) + " is used twice");
            out.kinds[id].insert(e->ValueStr());
        }
        return out;
    }
    for (const TiXmlElement* list = doc.FirstChildElement("ElementsList"); list; list = list->NextSiblingElement("ElementsList")) {
        out.root = "ElementsList";
        for (const TiXmlElement* e = list->FirstChildElement(); e; e = e->NextSiblingElement())
            if (kLayoutElements.count(e->ValueStr()))
                out.kinds[XmlAttrInt(e, "id", 0)].insert(e->ValueStr());
    }
    if (out.root.empty())
        out.root = first->ValueStr();
    return out;
}

} // namespace

TEST(ContentContract, EveryAddressedIdExistsWithItsKind)
{
    if (!BakedContent::Baked())
        GTEST_SKIP() << "the build baked no content (Q6_CONTENT=OFF)";
    HeadlessEnv env;
    BakedContent content;
    std::string why;
    ASSERT_TRUE(content.Open(&why)) << why;
    std::vector<Row> rows;
    std::string table = SourceDir() + "/tests/content/content_contract.txt";
    ASSERT_TRUE(ReadTable(table, &rows, &why)) << why;
    ASSERT_FALSE(rows.empty());

    std::map<std::string, Loaded> loaded;
    for (const Row& r : rows) {
        std::string where = "content_contract.txt:" + std::to_string(r.line) + ": " + r.file;
        const std::vector<uint8_t>* bytes = content.Packed(r.file);
        if (!bytes) {
            ADD_FAILURE() << where << ": not in data.bin";
            continue;
        }
        auto it = loaded.find(r.file);
        if (it == loaded.end()) {
            it = loaded.emplace(r.file, Load(*bytes)).first;
            for (const std::string& p : it->second.problems)
                ADD_FAILURE() << where << ": " << p;
        }
        const Loaded& l = it->second;
        if (r.wholeFile) {
            EXPECT_EQ(l.root, r.kind) << where;
            continue;
        }
        bool layoutKind = kLayoutElements.count(r.kind) > 0;
        bool widgetKind = kWidgets.count(r.kind) > 0;
        ASSERT_TRUE(layoutKind || widgetKind) << where << ": the table names an unknown kind " << r.kind;
        EXPECT_EQ(l.root, layoutKind ? "ElementsList" : "window") << where;
        auto kinds = l.kinds.find(r.id);
        if (kinds == l.kinds.end()) {
            ADD_FAILURE() << where << ": no element with id " << r.id;
            continue;
        }
        EXPECT_TRUE(kinds->second.count(r.kind)) << where << ": id " << r.id << " is a " << *kinds->second.begin()
                                                 << ", not a " << r.kind;
    }
}
