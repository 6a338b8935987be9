// The demo campaign's stage list and its tutorial checkpoints: the stages
// the director needs, and every checkpoint of "Hints\checkpoints.xml" bound
// to the cells and items of the level file it serves, with a layout that
// has the element its cut-outs go to.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "dialogs/hint.h"
#include "match3/board_local.h"
#include "match3/hints/hint_scheduler.h"
#include "match3/items/coin.h"
#include "services/persistence/stage_list.h"
#include "services/resources/xml_helper.h"
#include "support/m3_harness.h"
#include "support/test_support.h"
#include "tinyxml.h"

namespace {

// A file that cannot be opened gives an empty string, which callers test for. The name is joined
// on with no separator, so SourceDir has to end in one.
std::string ReadSource(const std::string& name)
{
    std::ifstream in(SourceDir() + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "Hints\x.xml" as the source tree keeps it.
std::string SourceOf(const std::string& gameName)
{
    // For example, "Hints\m3_tiles.xml" becomes "content/Hints/m3_tiles.xml".
    std::string path = "content/" + gameName;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Loads level file `file` of the content with the content's checkpoints.
CM3* LoadWithCheckpoints(M3Harness& h, int file)
{
    // The number is padded to three digits, so file 45 is read from content/level/045.xml. The
    // result is null when the file is missing, does not parse or has no Level element, and callers
    // must check for that before using the board.
    char name[64];
    std::snprintf(name, sizeof name, "content/level/%03d.xml", file);
    std::string xml = ReadSource(name);
    TiXmlDocument doc;
    if (xml.empty() || !XmlParse(doc, xml.data(), xml.size()) || !doc.FirstChildElement("Level"))
        return nullptr;
    // Every picture named by an Item element is written for the harness before the level starts.
    for (const TiXmlElement* e = doc.FirstChildElement("Level")->FirstChildElement("Item"); e;
         e = e->NextSiblingElement("Item"))
        if (const char* fname = e->Attribute("fname"))
            h.WritePicture(fname);
    h.WriteFile("Hints\\checkpoints.xml", ReadSource("content/Hints/checkpoints.xml"));
    h.WriteLevel(file, xml);
    // The list holds this one level, so it is stage 1 whatever its file number. All files have to
    // be in place before Begin loads them.
    h.WriteStageList({ file });
    return h.Begin(1);
}

// The kind of the layout element with that id ("" when there is none).
std::string ElementKind(const std::string& layout, int id)
{
    // An unreadable layout gives the same empty answer as a missing id. If an id occurs twice, the
    // first element counts.
    TiXmlDocument doc;
    if (!XmlParse(doc, layout.data(), layout.size()) || !doc.FirstChildElement("ElementsList"))
        return "";
    for (const TiXmlElement* e = doc.FirstChildElement("ElementsList")->FirstChildElement(); e;
         e = e->NextSiblingElement()) {
        int v = 0;
        // The query must succeed as well as match: v stays 0 for an element without an id, which
        // would otherwise pass for id 0.
        if (e->QueryIntAttribute("id", &v) == TIXML_SUCCESS && v == id)
            return e->Value();
    }
    return "";
}

} // namespace

TEST(CampaignStages, TheDirectorFindsWhatItNeeds)
{
    std::string text = ReadSource("content/level/levels.xml");
    TiXmlDocument doc;
    ASSERT_TRUE(XmlParse(doc, text.data(), text.size()));
    // Being static keeps the table off the stack.
    static CStageEntry stages[kMaxStages];
    int n = StageList_Read(doc, stages, kMaxStages);
    ASSERT_GE(n, 40) << "a campaign of forty stages at least";
    // Looking up a kind that did not occur gives 0, so a missing kind fails its check below in the
    // ordinary way.
    std::map<int, int> kinds;
    int levelsBeforeSix = 0;
    for (int i = 0; i < n; ++i) {
        ++kinds[stages[i].kind];
        // The index starts at 0, so i < 5 covers stages 1 to 5. Exactly four of these must be
        // levels, which leaves one stage of another kind among them.
        if (i < 5 && stages[i].kind == STAGE_LEVEL)
            ++levelsBeforeSix;
    }
    EXPECT_GE(kinds[STAGE_MAHJONG], 4);
    EXPECT_GE(kinds[STAGE_SOLITAIRE], 4);
    EXPECT_GE(kinds[STAGE_HOG], 2);
    EXPECT_GE(kinds[STAGE_FTD], 2);
    EXPECT_EQ(levelsBeforeSix, 4) << "the challenge at stage 6 weighs the first four levels";
    // Index 34 is stage 35, the one just before the offer. The assertion on n above makes sure the
    // entry was read.
    EXPECT_EQ(stages[34].kind, STAGE_LEVEL) << "a level's win leads to the offer at stage 36";
}

// The checkpoint file is read twice over: here as plain XML, to learn the levels and condition
// kinds in it, and by the board of each level, whose scheduler has to bind the conditions to real
// cells and items.
TEST(CampaignHints, EveryCheckpointBindsToItsLevel)
{
    std::string text = ReadSource("content/Hints/checkpoints.xml");
    TiXmlDocument doc;
    ASSERT_TRUE(XmlParse(doc, text.data(), text.size()));
    std::set<std::string> conditionKinds;
    int levels = 0;
    // The Level elements stand side by side at the top of the document with no common root, so the
    // walk starts at the document itself.
    for (const TiXmlElement* l = doc.FirstChildElement(); l; l = l->NextSiblingElement()) {
        ASSERT_STREQ(l->Value(), "Level");
        int file = 0;
        ASSERT_EQ(l->QueryIntAttribute("xml", &file), TIXML_SUCCESS);
        ++levels;
        for (const TiXmlElement* cp = l->FirstChildElement("Checkpoint"); cp; cp = cp->NextSiblingElement("Checkpoint"))
            for (const TiXmlElement* c = cp->FirstChildElement(); c; c = c->NextSiblingElement())
                conditionKinds.insert(c->Value());

        M3Harness h(3);
        CM3* b = LoadWithCheckpoints(h, file);
        ASSERT_NE(b, nullptr) << "level file " << file;
        ASSERT_TRUE(b->levelLoaded) << file;
        CM3HintScheduler& s = *b->hints;
        EXPECT_TRUE(s.enabled);
        ASSERT_FALSE(s.checkpoints.empty()) << "level file " << file;
        for (const CM3Checkpoint& cp : s.checkpoints) {
            SCOPED_TRACE("level file " + std::to_string(file) + ", checkpoint " + std::to_string(cp.Num));
            // A checkpoint needs at least one trigger: a condition, a time or a number of moves.
            EXPECT_FALSE(cp.conditions.empty() && cp.TimeFromStart == 0 && cp.MovesFromStart == 0)
                << "a checkpoint with nothing to wait for";
            EXPECT_TRUE(!cp.OnlyOnce || (cp.Num >= 1 && cp.Num <= 9)) << "the profile keeps digits 1 to 9";
            if (!cp.fname.empty()) {
                std::string layout = ReadSource(SourceOf(cp.fname));
                ASSERT_FALSE(layout.empty()) << cp.fname;
                // A mask of 0 names no element, so there is nothing to look up. Any other value
                // must be the id of a Texture in the layout.
                EXPECT_TRUE(cp.HintMask == 0 || ElementKind(layout, cp.HintMask) == "Texture") << cp.fname;
            }
            for (const CM3CheckpointCondition& c : cp.conditions) {
                const CM3Cell* cell = b->CellAt(c.x, c.y);
                ASSERT_NE(cell, nullptr) << "(" << c.x << ", " << c.y << ")";
                // Only Item and Zhuk conditions follow an item, so only they need a tracked id of
                // 0 or more. The others pass with the cell alone.
                EXPECT_TRUE(!(c.Item || c.Zhuk) || c.trackedId >= 0)
                    << "nothing to follow at (" << c.x << ", " << c.y << ")";
            }
        }
    }
    // An empty checkpoint file would skip the whole loop and pass without this.
    EXPECT_GT(levels, 0);
    for (const char* kind : { "Item", "Cell", "Mask", "Zhuk", "Zhuks", "Fire", "ItemPowerUpDestructible" })
        EXPECT_TRUE(conditionKinds.count(kind)) << kind;
}

TEST(CampaignHints, TheFirstLevelShowsItsFirstMoveOverItsTiles)
{
    M3Harness h(5);
    CM3* b = LoadWithCheckpoints(h, 1);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->levelLoaded);
    // Stops as soon as a hint is open, so that the checks below see the first one and not a later
    // state.
    for (int i = 0; i < 64 * 10 && !b->hint; ++i)
        h.Step(1);
    ASSERT_NE(b->hint, nullptr) << "the first hint opens by itself";
    EXPECT_EQ(b->hint->file, "Hints\\m3_tiles.xml");
    EXPECT_EQ(b->hint->mode, 1) << "the next move closes it";
    // The hint button's hint waits for two moves after it.
    ASSERT_GE(b->hints->checkpoints.size(), 2u);
    // Opening the hint marks its own checkpoint as done and leaves the next one waiting.
    EXPECT_TRUE(b->hints->checkpoints[0].done);
    EXPECT_FALSE(b->hints->checkpoints[1].done);
    EXPECT_EQ(b->hints->checkpoints[1].fname, "Hints\\hint_annotation.xml");
}

TEST(CampaignHints, TheRocketsLevelPointsAtACoinInsteadOfOpeningAHint)
{
    M3Harness h(5);
    CM3* b = LoadWithCheckpoints(h, 45);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->levelLoaded);
    const CM3HintScheduler& s = *b->hints;
    // Gives the first active mark, or null when there is none. The cast gives both returns the
    // same pointer type, which the lambda needs.
    auto marked = [&s] {
        for (const CM3HintScheduler::PowerUpMark& m : s.marks)
            if (m.active)
                return &m;
        return static_cast<const CM3HintScheduler::PowerUpMark*>(nullptr);
    };
    for (int i = 0; i < 64 * 25 && !marked(); ++i)
        h.Step(1);
    const CM3HintScheduler::PowerUpMark* m = marked();
    ASSERT_NE(m, nullptr) << "after twenty seconds the pointer blinks over the coin";
    EXPECT_TRUE(m->Rocket);
    EXPECT_EQ(m->x, 4);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(b->hint, nullptr) << "the pointer takes the place of the hint";
}

TEST(CampaignHints, TheFireLevelShowsTheTorchAndTheFrozenCoins)
{
    M3Harness h(5);
    CM3* b = LoadWithCheckpoints(h, 63);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->levelLoaded);
    for (int i = 0; i < 64 * 10 && !b->hint; ++i)
        h.Step(1);
    ASSERT_NE(b->hint, nullptr);
    EXPECT_EQ(b->hint->file, "Hints\\m3_fire.xml");
    // The torch and every frozen coin are lit.
    std::vector<CM3HintRect> rects;
    // The rectangles are collected directly from the first checkpoint, so their number can be
    // compared with the coins on the board.
    b->hints->CollectHighlights(b->hints->checkpoints[0], &rects);
    int frozen = 0;
    // Cells may be null and are skipped. A coin value of 6 is a frozen coin.
    for (const auto& c : b->cells)
        if (c && CM3Cell::GetItemType(c.get()) == M3_ITEM_COIN && CoinValue(c->item.get()) == 6)
            ++frozen;
    // Without a frozen coin the count below would pass with the torch alone, as 1 == 0 + 1. With
    // three coins it expects four rectangles.
    EXPECT_GT(frozen, 0);
    EXPECT_EQ(int(rects.size()), frozen + 1);
}
