/*
 * Turns XML text into a stage table with StageList_Read, then questions the profiles object about
 * such a table. The plain tests go through Read, which parses a string, fills a table and copies
 * out the used entries for comparison. The ProfilesTest tests set the table from a string of
 * letters or from a file in the program folder and look stages up by positions counted from 1. A
 * document that is empty or does not parse leaves the profiles' table as it was.
 */
#include "profiles_fixture.h"

#include <vector>

namespace {

struct Stage {
    EStageKind kind;
    int number, levelFile, m3Ordinal;
};

// A parse failure is recorded but does not stop the read, so one bad case still lets the cases
// after it run.
std::vector<Stage> Read(const std::string& xml)
{
    TiXmlDocument doc;
    EXPECT_TRUE(XmlParse(doc, xml.data(), xml.size())) << xml;
    CStageEntry stages[kMaxStages];
    int n = StageList_Read(doc, stages, kMaxStages);
    std::vector<Stage> out;
    for (int i = 0; i < n; ++i)
        out.push_back({ stages[i].kind, stages[i].number, stages[i].levelFile, stages[i].m3Ordinal });
    return out;
}

std::string Describe(const std::vector<Stage>& stages)
{
    std::string s;
    for (const Stage& st : stages)
        s += "{" + std::to_string(st.kind) + "," + std::to_string(st.number) + "," + std::to_string(st.levelFile) + ","
            + std::to_string(st.m3Ordinal) + "} ";
    return s;
}

// Compares all four fields, so a right kind with a wrong running number still fails.
bool operator==(const Stage& a, const Stage& b)
{
    return a.kind == b.kind && a.number == b.number && a.levelFile == b.levelFile && a.m3Ordinal == b.m3Ordinal;
}

} // namespace

TEST(StageList, ElementsBecomeStagesInOrder)
{
    // Each expected row is kind, number, level file, ordinal. For a Level the attribute becomes
    // the file and the number is a running count: the second Level, with number 3, gives {
    // STAGE_LEVEL, 2, 3, 2 }. The other kinds keep the attribute as their number. Level text is
    // read past leading letters or blanks and capped at the largest int, and 0 is accepted there
    // but not for a Solitaire.
    struct {
        const char* name;
        std::string xml;
        std::vector<Stage> expected;
    } cases[] = {
        { "kinds and ordinals",
            "<Levels><Level number=\"7\"/><Solitaire number=\"2\"/><Level number=\"3\"/><Mahjong number=\"1\"/>"
            "<Hog number=\"4\"/><Ftd number=\"5\"/></Levels>",
            { { STAGE_LEVEL, 1, 7, 1 }, { STAGE_SOLITAIRE, 2, 0, 0 }, { STAGE_LEVEL, 2, 3, 2 }, { STAGE_MAHJONG, 1, 0, 0 },
                { STAGE_HOG, 4, 0, 0 }, { STAGE_FTD, 5, 0, 0 } } },
        { "several Levels elements are one list",
            "<Levels><Level number=\"1\"/></Levels><Other><Level number=\"9\"/></Other><Levels><Level number=\"2\"/></Levels>",
            { { STAGE_LEVEL, 1, 1, 1 }, { STAGE_LEVEL, 2, 2, 2 } } },
        { "a level number given as text",
            "<Levels><Level number=\"x12\"/><Level number=\"0\"/><Level number=\" 5\"/><Level number=\"L99999999999\"/></Levels>",
            { { STAGE_LEVEL, 1, 12, 1 }, { STAGE_LEVEL, 2, 0, 2 }, { STAGE_LEVEL, 3, 5, 3 },
                { STAGE_LEVEL, 4, 2147483647, 4 } } },
        { "elements without a usable number are skipped",
            "<Levels><Level/><Solitaire number=\"0\"/><Mahjong/><Hog number=\"x\"/><Unknown number=\"3\"/>"
            "<Level number=\"4\"/><level number=\"5\"/></Levels>",
            { { STAGE_LEVEL, 1, 4, 1 } } },
        { "no Levels element", "<Level number=\"1\"/>", {} },
    };
    for (const auto& c : cases) {
        std::vector<Stage> got = Read(c.xml);
        EXPECT_TRUE(got == c.expected) << c.name << ": " << Describe(got);
    }
}

TEST(StageList, EntriesPastTheTwoHundredthAreIgnored)
{
    std::string xml = "<Levels>";
    for (int i = 1; i <= 205; ++i)
        xml += "<Level number=\"" + std::to_string(i) + "\"/>";
    // The second list starts when the table is already full, so its Solitaire must be dropped too.
    xml += "</Levels><Levels><Solitaire number=\"1\"/></Levels>";
    std::vector<Stage> got = Read(xml);
    ASSERT_EQ(got.size(), size_t(kMaxStages));
    EXPECT_TRUE(got.back() == (Stage { STAGE_LEVEL, 200, 200, 200 }));

    // A short table is cleared behind its last entry.
    TiXmlDocument doc;
    const char small[] = "<Levels><Hog number=\"1\"/></Levels>";
    ASSERT_TRUE(XmlParse(doc, small, sizeof(small) - 1));
    CStageEntry stages[3];
    // A leftover value is planted behind the only entry, so that the clearing can be seen.
    stages[1].number = 9;
    EXPECT_EQ(StageList_Read(doc, stages, 3), 1);
    EXPECT_EQ(stages[1].number, 0);
}

TEST_F(ProfilesTest, StageTableQueries)
{
    // One letter per stage: the L's stand at positions 1, 3 and 7, which are the answers for
    // ordinals 1 to 3, and M stands at 4.
    SetStages("LSLMHFL");
    EXPECT_EQ(profiles.FindStageOfM3Level(1), 1);
    EXPECT_EQ(profiles.FindStageOfM3Level(2), 3);
    EXPECT_EQ(profiles.FindStageOfM3Level(3), 7);
    EXPECT_EQ(profiles.FindStageOfM3Level(4), 0);
    EXPECT_EQ(profiles.FindStageOfM3Level(0), 0) << "mini-game stages carry ordinal 0";
    EXPECT_EQ(profiles.GetStage(0), nullptr);
    EXPECT_EQ(profiles.GetStage(8), nullptr);
    ASSERT_NE(profiles.GetStage(4), nullptr);
    EXPECT_EQ(profiles.GetStage(4)->kind, STAGE_MAHJONG);

    // A document without an element leaves the table as it was.
    TiXmlDocument empty;
    profiles.ReadStageList(empty);
    EXPECT_EQ(profiles.GetStageCount(), 7);
}

TEST_F(ProfilesTest, StageListComesThroughTheResourceLayer)
{
    env.programDir.Write("level/levels.xml", "<Levels><Level number=\"3\"/><Ftd number=\"2\"/></Levels>");
    TiXmlDocument probe;
    if (!XmlLoad(probe, "level\\levels.xml"))
        GTEST_SKIP() << "the engine does not read loose files yet";
    profiles.Load();
    ASSERT_EQ(profiles.GetStageCount(), 2);
    EXPECT_EQ(profiles.GetStage(1)->levelFile, 3);
    EXPECT_EQ(profiles.GetStage(2)->kind, STAGE_FTD);

    // A file that does not parse keeps the table.
    env.programDir.Write("level/levels.xml", "<Levels><Level number=\"3\"></Levels>");
    profiles.LoadStageList();
    EXPECT_EQ(profiles.GetStageCount(), 2);
}
