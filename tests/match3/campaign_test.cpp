// The demo campaign's match-3 levels, each played to its win by the
// scripted player from a seeded start, one test per level so that they
// run side by side.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "family_player.h"
#include "gui/pictures_set.h"
#include "match3/board_local.h"
#include "services/persistence/profiles.h"
#include "services/persistence/stage_list.h"
#include "services/resources/xml_helper.h"
#include "support/m3_harness.h"
#include "support/m3_item_player.h"
#include "support/test_support.h"
#include "tinyxml.h"

namespace {

std::string ReadSource(const std::string& name)
{
    std::ifstream in(SourceDir() + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string LevelName(int number)
{
    char name[64];
    std::snprintf(name, sizeof name, "content/level/%03d.xml", number);
    return name;
}

// The level files of the campaign's match-3 stages, in campaign order.
std::vector<int> CampaignLevels()
{
    std::string text = ReadSource("content/level/levels.xml");
    TiXmlDocument doc;
    std::vector<int> files;
    if (!XmlParse(doc, text.data(), text.size()))
        return files;
    static CStageEntry stages[kMaxStages];
    int n = StageList_Read(doc, stages, kMaxStages);
    for (int i = 0; i < n; ++i)
        if (stages[i].kind == STAGE_LEVEL)
            files.push_back(stages[i].levelFile);
    return files;
}

class CampaignLevel : public ::testing::TestWithParam<int> {};


} // namespace

TEST(Campaign, TheMatchThreeLevelsAreListedOnceEachAndShipped)
{
    std::vector<int> files = CampaignLevels();
    ASSERT_GE(files.size(), 24u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_FALSE(ReadSource(LevelName(files[i])).empty()) << files[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(files[i], files[j]) << "level file " << files[i] << " twice";
    }
}

namespace {

// A level with the blocks, guns, veils, stones, stumps, keys, hedges,
// switches, chests or iron boxes is played by the player that knows them;
// the others by the player of the coins, bonuses and bombs.
bool UsesFamilyItems(const std::string& xml)
{
    for (const char* a : { " Box=", " Bottle=", " Kaplja=", " Cannon=", " FireSource=", " Fog=", " BlackFog=", " Stone=",
                           " Stump=", " Key=", " Bricks=", " ToggleButton=", " Trunk=", " MovingObject=" })
        if (xml.find(a) != std::string::npos)
            return true;
    return false;
}

// One seeded game of the level, with the level's dialogs; true when the
// scripted player won it.
bool PlayLevel(M3Harness& h, int file, const std::string& xml, std::string* report)
{
    TiXmlDocument doc;
    if (!XmlParse(doc, xml.data(), xml.size()) || !doc.FirstChildElement("Level"))
        return false;
    for (const TiXmlElement* e = doc.FirstChildElement("Level")->FirstChildElement("Item"); e;
         e = e->NextSiblingElement("Item"))
        if (const char* fname = e->Attribute("fname"))
            h.WritePicture(fname);
    h.WriteLevel(file, xml);
    // A second stage, so that winning the first leaves the campaign open.
    h.WriteStageList({ file, file });
    h.WriteDialogs();
    CM3* b = h.Begin(1);
    if (!b->levelLoaded)
        return false;
    char line[160];
    bool won = false;
    if (UsesFamilyItems(xml)) {
        M3FamilyPlayer player(h);
        won = player.Play(600);
        std::snprintf(line, sizeof line, "level %03d: %s by the families' player after %.0f s, %d swaps, %d idle turns",
                      file, won ? "won" : "not won", player.played, player.swaps, player.idleTurns);
    } else {
        M3Player player(h);
        won = player.Play(600);
        std::snprintf(line, sizeof line, "level %03d: %s after %.0f s, %d swaps, %d bonuses fired, %d idle turns", file,
                      won ? "won" : "not won", player.played, player.swaps, player.firings, player.idleTurns);
    }
    *report += line;
    *report += "\n";
    return won;
}

} // namespace

TEST_P(CampaignLevel, TheScriptedPlayerWinsIt)
{
    const int file = GetParam();
    std::string xml = ReadSource(LevelName(file));
    ASSERT_FALSE(xml.empty()) << file;

    // The player is greedy and plans nothing: a board that leaves it a
    // last tile out of reach gets a second start.
    std::string report;
    std::unique_ptr<M3Harness> h;
    bool won = false;
    for (unsigned seed : { unsigned(file) * 7u + 1u, unsigned(file) * 7u + 2u }) {
        h.reset(); // one harness at a time
        h = std::make_unique<M3Harness>(seed);
        won = PlayLevel(*h, file, xml, &report);
        if (won)
            break;
    }
    std::printf("%s", report.c_str());
    ASSERT_TRUE(won) << report;
    CM3* b = h->board.get();
    EXPECT_GT(b->ItemKindCount, 3) << "pieces of four colours at least";
    EXPECT_GT(b->goalCount + b->coinsPlaced, 0) << "a level with something to do";
    EXPECT_GE(b->coinsCollected, b->coinsPlaced);
    int tilesLeft = 0;
    for (const auto& c : b->cells)
        tilesLeft += c && c->tile ? 1 : 0;
    EXPECT_EQ(tilesLeft, 0);

    // The result dialog counts the coins over and the profile takes the
    // level: the next stage, the level's moves, the coins.
    ASSERT_TRUE(h->PlayUntil([b] { return b->completeDialog && b->completeDialog->Alpha() == 1.0; }, 60 * 20));
    ASSERT_TRUE(h->ClickElement(b->completeDialog.get(), 1));
    ASSERT_TRUE(h->PlayUntil([b] { return b->flyAway != 0; }, 60 * 20));
    EXPECT_EQ(h->profiles->GetCurrentStage(), 2);
    EXPECT_FALSE(h->profiles->IsCompleted());
    int time = -1, moves = -1;
    EXPECT_TRUE(h->profiles->GetLevelResult(1, &time, &moves));
    EXPECT_EQ(moves, b->movesMade);
    EXPECT_GE(time, 0);
    EXPECT_EQ(h->profiles->GetCoins(), b->coinsPlaced);
}

INSTANTIATE_TEST_SUITE_P(Demo, CampaignLevel, ::testing::ValuesIn(CampaignLevels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[32];
                             std::snprintf(name, sizeof name, "File%03d", info.param);
                             return std::string(name);
                         });
