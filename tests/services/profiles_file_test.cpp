/*
 * Checks how CProfiles reads, repairs and writes Profiles.dat. A typical test writes a file's
 * text, calls Load, looks at the profiles in memory, then calls Save and examines the bytes on
 * disk or reads them into a second CProfiles. Much of it concerns damaged input: which records are
 * dropped, which numbers are bounded, and where the old file goes before a save replaces it.
 * Settings of the whole process that a test changes, such as hooks, locale and file size limit,
 * are put back before it ends.
 */
#include "profiles_fixture.h"

#include <algorithm>
#include <climits>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/engine_hooks.h"
#include "services/resources/string_table.h"

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// which the golden test checks for.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The hand-written golden file.
std::string Golden()
{
    return ReadAll(SourcePath("tests/fixtures/profiles/Profiles.dat"));
}

// Names of the files in a folder, sorted.
std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Loading and saving without a change must give back the file byte for byte, so a change in
// attribute order, number format or escaping fails here.
TEST_F(ProfilesTest, GoldenFileLoadsAndSavesTheSameBytes)
{
    const std::string golden = Golden();
    ASSERT_FALSE(golden.empty()) << "fixture missing";
    WriteFile(golden);
    profiles.Load();

    ASSERT_EQ(profiles.GetProfileCount(), 2);
    EXPECT_EQ(profiles.GetActiveIndex(), 1);
    const CProfile& a = *profiles.GetProfile(0);
    EXPECT_EQ(a.name, "Player1");
    EXPECT_EQ(a.level, 17);
    EXPECT_EQ(a.completed, 1);
    EXPECT_EQ(a.coinsCount, 1234);
    EXPECT_EQ(a.cityPosition, -250);
    EXPECT_EQ(a.timedMode, 1);
    EXPECT_EQ(a.skipMahjongCount, -10000);
    EXPECT_EQ(a.illumination, 0);
    EXPECT_DOUBLE_EQ(a.totalTime, 12345.6789);
    EXPECT_DOUBLE_EQ(a.timeInLevel, 61.25);
    // Index 99 is the last building, as 49 is the last achievement and 199 the last level below;
    // an array read one short would lose them.
    EXPECT_EQ(a.buildings[99], 1);
    EXPECT_EQ(a.achievement[49], 2);
    // Levels are numbered from 1 in the file, so level 1 is index 0.
    EXPECT_EQ(a.moves[0], 25);
    EXPECT_EQ(a.time[0], 80);
    EXPECT_EQ(a.onceCheckpoint[0], 12);
    EXPECT_EQ(a.time[199], 7);
    EXPECT_EQ(a.hintStatus[9], 1);
    EXPECT_EQ(a.ghostStatus[3], 1);
    EXPECT_EQ(a.randomCoinStatus[1], 1);
    EXPECT_EQ(profiles.GetProfile(1)->name, "A&B <C> \"D\" 'E' caf\xE9");
    EXPECT_STREQ(profiles.GetActiveName(), "A&B <C> \"D\" 'E' caf\xE9");

    profiles.Save();
    EXPECT_EQ(ReadFile(), golden);
}

// The name mixes the characters XML must escape with a byte that is not valid UTF-8 and a control
// character; the file has to give back each byte.
TEST_F(ProfilesTest, NewProfileRoundTripsWithAwkwardName)
{
    const char name[] = "<&\"'\xFF\x01>";
    ASSERT_EQ(profiles.AddProfile(name, 1), 0);
    ASSERT_TRUE(profiles.SetActiveProfile(0));
    profiles.Save();
    const std::string text = ReadFile();
    // A new profile has no coins and no city position, and is not completed.
    EXPECT_NE(text.find("CoinsCount=\"0\""), std::string::npos) << text;
    // Zeros have to be written out: an absent CoinsCount loads as 30 and an absent CityPosition as
    // 1366, so leaving them out would change the profile on the next load.
    EXPECT_NE(text.find("CityPosition=\"0\""), std::string::npos) << text;
    EXPECT_EQ(text.find(" Completed="), std::string::npos) << text;

    // A second object, so the values can come from the file alone and not from memory.
    CProfiles again;
    again.Load();
    ASSERT_EQ(again.GetProfileCount(), 1);
    EXPECT_EQ(again.GetProfile(0)->name, name);
    EXPECT_EQ(again.GetProfile(0)->timedMode, 1);
    EXPECT_EQ(again.GetProfile(0)->coinsCount, 0);
    EXPECT_EQ(again.GetProfile(0)->cityPosition, 0);
}

// The record has a name and nothing else. Several defaults are not 0, so whoever leaves an
// attribute out when saving must leave out the default, not zero.
TEST_F(ProfilesTest, AbsentAttributesTakeTheirDefaults)
{
    LoadOne("");
    const CProfile& p = Active();
    struct {
        const char* field;
        int value, expected;
    } cases[] = {
        { "CoinsCount", p.coinsCount, 30 },
        { "CityPosition", p.cityPosition, 1366 },
        { "level", p.level, 1 },
        { "EnabledHints", p.enabledHints, 1 },
        { "InitStatus", p.initStatus, 1 },
        { "Illumination", p.illumination, 1 },
        { "CurrentDate", p.currentDate, 1 },
        { "SnowInM3", p.snowInM3, 1 },
        { "TimedMode", p.timedMode, 0 },
        { "Completed", p.completed, 0 },
        { "TotalCoinsCount", p.totalCoinsCount, 0 },
        { "SkipMahjongCount", p.skipMahjongCount, 0 },
        { "Rain", p.rain, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_EQ(p.totalTime, 0.0);
}

// An index that is absent, not a number, negative or too large falls back to the first profile, or
// to -1 when there are none. With two profiles, active 1 is kept and 5 becomes 0. The meta record
// may also follow the profiles, so the check has to wait until the whole file is read.
TEST_F(ProfilesTest, ActiveIndexIsRepairedWhenOutOfRange)
{
    const std::string two = "<profile name=\"a\" /><profile name=\"b\" />";
    struct {
        std::string text;
        int expected;
    } cases[] = {
        { "<meta active=\"1\" />" + two, 1 },
        { "<meta active=\"5\" />" + two, 0 },
        { "<meta active=\"-1\" />" + two, 0 },
        { "<meta active=\"x\" />" + two, 0 },
        { "<meta />" + two, 0 },
        { two, 0 },
        { two + "<meta active=\"1\" />", 1 },
        { "<meta active=\"0\" />", -1 },
        { "<meta active=\"99999999999\" />" + two, 0 },
    };
    for (const auto& c : cases) {
        WriteFile(c.text);
        profiles.Load();
        EXPECT_EQ(profiles.GetActiveIndex(), c.expected) << c.text;
    }
}

TEST_F(ProfilesTest, ActiveIndexNamesTheFilesRecordWhenOneBeforeItIsDropped)
{
    // "active" counts the file's profile records; the second one is
    // dropped (its name is taken), so the records after it move up.
    const std::string three = "<profile name=\"a\" /><profile name=\"a\" level=\"7\" /><profile name=\"c\" />";
    // Take active 2 with a, a, c: it means the file's third record, c. The second a is dropped and
    // c ends at index 1 in memory, so using 2 directly would be out of range and choose a. A
    // record without a name is dropped but counted in the same way.
    struct {
        std::string text;
        const char* active; // the name of the active profile
    } cases[] = {
        { "<meta active=\"2\" />" + three, "c" },
        { three + "<meta active=\"2\" />", "c" },
        { "<meta active=\"0\" />" + three, "a" },
        // The named record is the dropped one: the first profile.
        { "<meta active=\"1\" />" + three, "a" },
        { "<meta active=\"1\" /><profile level=\"3\" /><profile name=\"x\" /><profile name=\"y\" />", "x" },
        { "<meta active=\"2\" /><profile level=\"3\" /><profile name=\"x\" /><profile name=\"y\" />", "y" },
    };
    for (const auto& c : cases) {
        WriteFile(c.text);
        profiles.Load();
        EXPECT_STREQ(profiles.GetActiveName(), c.active) << c.text;
    }
}

// Indices outside the arrays must be ignored, not clamped, or they would overwrite a real slot.
// Achievements and buildings count from 0, with 50 and 100 slots; levels count from 1 to 200, so
// num 200 lands at index 199 while 0 and 201 are dropped. A missing value or time reads as 0, and
// a missing num drops the record.
TEST_F(ProfilesTest, ChildRecordsOutOfRangeAreIgnored)
{
    LoadOne("",
        "<achievement id=\"3\" value=\"7\"/><achievement id=\"4\" value=\"0\"/>"
        "<achievement id=\"50\" value=\"1\"/><achievement id=\"-1\" value=\"1\"/><achievement value=\"1\"/>"
        "<buildings id=\"5\"/><buildings id=\"6\" value=\"9\"/><buildings id=\"100\" value=\"1\"/>"
        "<level num=\"0\" moves=\"1\" time=\"1\"/><level num=\"201\" moves=\"1\" time=\"1\"/>"
        "<level num=\"200\" moves=\"3\"/><level num=\"x\" moves=\"1\"/>"
        "<hintstatus num=\"10\"/><hintstatus num=\"-1\"/><hintstatus num=\"2\"/>"
        "<GhostStatus/><RandomCoinStatus num=\"9\"/><unknown num=\"1\"/>");
    const CProfile& p = Active();
    EXPECT_EQ(p.achievement[3], 2) << "a non-zero achievement reads as 2";
    EXPECT_EQ(p.achievement[4], 0);
    EXPECT_EQ(p.buildings[5], 0);
    EXPECT_EQ(p.buildings[6], 9);
    EXPECT_EQ(p.moves[199], 3);
    EXPECT_EQ(p.time[199], 0);
    EXPECT_EQ(p.moves[0], 0);
    EXPECT_EQ(p.hintStatus[2], 1);
    EXPECT_EQ(p.randomCoinStatus[9], 1);
    // The totals show that no ignored record landed in some other slot: one achievement, one
    // building, one level with moves, and two flags, hint 2 and coin 9.
    int achievements = 0, buildings = 0, moves = 0, flags = 0;
    for (int v : p.achievement)
        achievements += v != 0;
    for (int v : p.buildings)
        buildings += v != 0;
    for (int v : p.moves)
        moves += v != 0;
    for (int i = 0; i < kProfileFlags; ++i)
        flags += p.hintStatus[i] + p.ghostStatus[i] + p.randomCoinStatus[i];
    EXPECT_EQ(achievements, 1);
    EXPECT_EQ(buildings, 1);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(flags, 2);
}

TEST_F(ProfilesTest, NumbersFromTheFileAreBounded)
{
    // Two of the numbers do not fit an int and must stop at its ends instead of wrapping. The
    // third is INT_MAX itself, the worst start for an addition.
    LoadOne("CoinsCount=\"99999999999\" TotalCoinsCount=\"2147483647\" AddedTime=\"-99999999999\" level=\"500\"");
    const CProfile& p = Active();
    EXPECT_EQ(p.coinsCount, INT_MAX);
    EXPECT_EQ(p.addedTime, INT_MIN);
    EXPECT_EQ(p.level, kMaxStages);
    // The count is already INT_MAX, so a plain addition would overflow, which is undefined for a
    // signed int. The sum has to be bounded without being formed in an int.
    profiles.AddCoins(1);
    EXPECT_EQ(profiles.GetCoins(), kMaxCoins);
    // The total has a different ceiling from the coins in hand: it stops at INT_MAX, not at
    // kMaxCoins.
    profiles.AddTotalCoins(5);
    EXPECT_EQ(profiles.GetTotalCoins(), INT_MAX);
    // A level past the stage table names no stage.
    EXPECT_EQ(profiles.GetCurrentM3Level(nullptr), 0);

    LoadOne("level=\"-3\"");
    EXPECT_EQ(Active().level, 1);
}

// A time that is refused reads as 0 and is logged; 1e12 is still accepted and 1e13 is not. The
// bound keeps the written number short enough to be read back unchanged.
TEST_F(ProfilesTest, HugeOrNonFiniteTimesAreRefusedWhenRead)
{
    struct {
        const char* text;
        double expected;
        bool logged;
    } cases[] = {
        { "1e300", 0.0, true },   // was written back cut short by a 64-byte buffer
        { "-1e300", 0.0, true },
        { "1e13", 0.0, true },
        { "nan", 0.0, true },
        { "inf", 0.0, true },
        { "-inf", 0.0, true },
        { "", 0.0, true },
        { "3600.5", 3600.5, false },
        { "1e12", 1e12, false },
        { "12abc", 12.0, false }, // the file's leading-number leniency stays
    };
    for (const auto& c : cases) {
        // A new capture for each case, so messages from an earlier one are not counted.
        LogCapture capture;
        LoadOne(std::string("TotalTime=\"") + c.text + "\" TimeInLevel=\"" + c.text + "\"");
        EXPECT_EQ(Active().totalTime, c.expected) << c.text;
        EXPECT_EQ(Active().timeInLevel, c.expected) << c.text;
        EXPECT_EQ(capture.Count("Profiles.dat:2: <profile TotalTime=\""), c.logged ? 1u : 0u) << c.text;
        // What is written reads back as the same number.
        profiles.Save();
        profiles.Load();
        ASSERT_EQ(profiles.GetProfileCount(), 1) << c.text;
        EXPECT_EQ(Active().totalTime, c.expected) << c.text;
    }
}

// Counting from 0, the file's profile records are a, the nameless one, the second a, and b. Two
// are dropped, so active 3 finds b at index 1. The first meta has no active value and does not
// stop the second from being used.
TEST_F(ProfilesTest, BrokenRecordsAreSkippedAndTheFileKeptAside)
{
    const std::string text = "<?xml version=\"1.0\" ?>\n"
                             "<profile name=\"a\" level=\"2\" />\n"
                             "<meta />\n"
                             "<profile level=\"9\" />\n"
                             "<profile name=\"a\" level=\"3\" />\n"
                             "<meta active=\"3\" />\n"
                             "<profile name=\"b\" level=\"4\" />\n";
    WriteFile(text);
    profiles.Load();
    ASSERT_EQ(profiles.GetProfileCount(), 2);
    EXPECT_EQ(profiles.GetProfile(0)->level, 2) << "the first of two equal names wins";
    EXPECT_EQ(profiles.GetProfile(1)->name, "b");
    EXPECT_EQ(profiles.GetActiveIndex(), 1) << "the fourth record of the file is b";

    // Saving writes just the two profiles that were kept, so the file as it was must be put aside
    // first or the dropped records would be lost.
    profiles.Save();
    EXPECT_EQ(env.userDir.Read("Quillmoor6/Profiles.dat.broken"), text);
    CProfiles again;
    // The rewritten file holds the two good records, so reading it again drops nothing more.
    again.Load();
    EXPECT_EQ(again.GetProfileCount(), 2);
    // Kept aside once; later saves replace the file as usual.
    profiles.Save();
    EXPECT_FALSE(env.userDir.Exists("Quillmoor6/Profiles.dat.broken2"));
}

TEST_F(ProfilesTest, UnparsableFileIsKeptAsideBeforeTheFirstSave)
{
    const std::string broken = "<meta active=\"0\" />\n<profile name=\"lost\" level=\"40\">\n    <level num=\"1\"";
    // A file put aside earlier must not be overwritten, so the new one has to take the next free
    // name, broken2.
    env.userDir.Write("Quillmoor6/Profiles.dat.broken", "older");
    WriteFile(broken);
    // What the engine asks at start-up.
    g_engineHooks.profileFileExists = &CProfiles::ProfileFileExists;
    // The file is there but does not parse, and the answer is false: the question is whether there
    // are profiles to load, not whether a file exists.
    EXPECT_FALSE(g_engineHooks.profileFileExists());
    profiles.Load();
    EXPECT_EQ(profiles.GetProfileCount(), 0);
    EXPECT_EQ(profiles.GetActiveIndex(), -1);
    // Nothing to save yet: the file stays where it is.
    profiles.Save();
    EXPECT_EQ(ReadFile(), broken);

    ASSERT_EQ(profiles.AddProfile("new", 0), 0);
    profiles.SetActiveProfile(0);
    profiles.Save();
    EXPECT_EQ(env.userDir.Read("Quillmoor6/Profiles.dat.broken"), "older");
    EXPECT_EQ(env.userDir.Read("Quillmoor6/Profiles.dat.broken2"), broken);
    EXPECT_TRUE(g_engineHooks.profileFileExists());
    // The hook is global and would otherwise stay set for later tests.
    g_engineHooks.profileFileExists = nullptr;
}

TEST_F(ProfilesTest, ADamagedFileThatCannotBePutAsideIsLeftAndTheProgressSavedBesideIt)
{
    const std::string broken = "<meta active=\"0\" />\n<profile name=\"lost\"";
    WriteFile(broken);
    // Every name it could be put aside under is taken.
    env.userDir.Write("Quillmoor6/Profiles.dat.broken", "older");
    // The names tried are broken and then broken2 to broken99, so filling these leaves no place
    // for the damaged file.
    for (int n = 2; n <= 99; ++n)
        env.userDir.Write("Quillmoor6/Profiles.dat.broken" + std::to_string(n), "older");
    // With saved taken as well, the progress has to go to saved2; neither file may be overwritten.
    env.userDir.Write("Quillmoor6/Profiles.dat.saved", "taken");
    profiles.Load();
    ASSERT_EQ(profiles.AddProfile("new", 0), 0);
    profiles.SetActiveProfile(0);
    // A new profile starts with 0 coins, so 5 here and 7 before the second save make the 12 looked
    // for below. Finding 5 would mean that the second save was lost.
    profiles.AddCoins(5);

    ::testing::internal::CaptureStderr();
    profiles.Save();
    profiles.AddCoins(7);
    profiles.Save();
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(ReadFile(), broken) << "the damaged file is not written over";
    const std::string beside = env.userDir.File("Quillmoor6/Profiles.dat.saved2");
    // The path is remembered from the first save, so the second one writes to the same file
    // instead of taking saved3.
    EXPECT_EQ(profiles.SavedBesidePath(), beside);
    EXPECT_EQ(env.userDir.Read("Quillmoor6/Profiles.dat.saved"), "taken");
    ASSERT_TRUE(env.userDir.Exists("Quillmoor6/Profiles.dat.saved2"));
    // Both saves went there: the progress of the whole run is kept.
    std::string text = env.userDir.Read("Quillmoor6/Profiles.dat.saved2");
    TiXmlDocument doc;
    ASSERT_TRUE(XmlParse(doc, text.data(), text.size())) << text;
    const TiXmlElement* p = doc.FirstChildElement("profile");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->Attribute("name"), "new");
    EXPECT_EQ(XmlAttrInt(p, "CoinsCount", 0), 12);

    // The player is told once, naming both files.
    ASSERT_EQ(env.Dialogs().boxes.size(), 1u);
    EXPECT_NE(env.Dialogs().boxes[0].text.find(FilePath()), std::string::npos) << env.Dialogs().boxes[0].text;
    EXPECT_NE(env.Dialogs().boxes[0].text.find(beside), std::string::npos) << env.Dialogs().boxes[0].text;
    EXPECT_NE(err.find(beside), std::string::npos) << err;
}

// Load on a missing file leaves an empty set, and saving that must not create a file.
TEST_F(ProfilesTest, SaveWithoutProfilesWritesNothing)
{
    profiles.Load();
    profiles.Save();
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(CProfiles::ProfileFileExists());
    EXPECT_EQ(CProfiles::MakeFilePath(), env.userDir.File(kFile));
}

// Save is made to fail in two ways, by a size limit and by a folder without write permission. Each
// time the old file must still be whole, and the profiles in memory must still be there for a
// later save.
TEST_F(ProfilesTest, FailedSaveLeavesTheOldFileWhole)
{
    const std::string golden = Golden();
    WriteFile(golden);
    profiles.Load();
    ASSERT_EQ(profiles.GetProfileCount(), 2);
    // Enough profiles that the new file is far larger than the old one.
    for (int i = 0; i < 100; ++i)
        profiles.AddProfile(("Extra" + std::to_string(i)).c_str(), 0);

    // The disk fills up half-way through the write.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with an error that Save can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Room for the old file plus 100 bytes, far too little for 102 profiles, so the write starts
    // and then breaks off. Lowering just the soft limit lets the test raise it again.
    small.rlim_cur = golden.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    profiles.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(ReadFile(), golden);
    // The golden file alone: the failed save may not leave a partly written file behind.
    EXPECT_EQ(FolderNames(env.userDir.File("Quillmoor6")), std::vector<std::string> { "Profiles.dat" });

    // Root is not held back by permission bits, so the save would succeed and the check would
    // fail.
    if (geteuid() != 0) {
        // A folder the game may not write to.
        chmod(env.userDir.File("Quillmoor6").c_str(), 0555);
        profiles.Save();
        // Write permission has to return before the last save below, which must succeed.
        chmod(env.userDir.File("Quillmoor6").c_str(), 0755);
        EXPECT_EQ(ReadFile(), golden);
    }

    // With the obstacles gone the same object saves everything: 2 profiles from the file and 100
    // added.
    profiles.Save();
    CProfiles again;
    again.Load();
    EXPECT_EQ(again.GetProfileCount(), 102);
}

TEST_F(ProfilesTest, DoublesAreWrittenInTheCLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    // A locale with a decimal comma, where the machine has one.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // Reading is tested too: under a decimal comma, a locale-bound parser would stop at the point
    // and read 1 instead of 1.5. The values are sums of powers of two, so 1.5 + 0.125 gives
    // exactly 1.625.
    LoadOne("TotalTime=\"1.5\" TimeInLevel=\"0.25\"");
    profiles.AddTotalTime(0.125);
    profiles.Save();
    std::setlocale(LC_ALL, saved.c_str());
    const std::string text = ReadFile();
    EXPECT_NE(text.find("TotalTime=\"1.625000\" TimeInLevel=\"0.250000\""), std::string::npos) << text;
}

// Follows the active index through deletions. With a, b, c and c active at 2, deleting a moves c
// to 1; deleting c itself chooses b at 0; deleting b leaves -1. AddProfile returns the new index,
// or -1 for a null name or one that is taken, even if the mode differs.
TEST_F(ProfilesTest, AddDeleteAndChooseProfiles)
{
    EXPECT_EQ(profiles.AddProfile("a", 0), 0);
    EXPECT_EQ(profiles.AddProfile("b", 0), 1);
    EXPECT_EQ(profiles.AddProfile("c", 0), 2);
    EXPECT_EQ(profiles.AddProfile("b", 1), -1);
    EXPECT_EQ(profiles.AddProfile(nullptr, 0), -1);
    EXPECT_EQ(profiles.GetActiveIndex(), -1) << "adding does not choose";
    // With no active profile the name is an empty string, not null, so it can be used without a
    // check.
    EXPECT_STREQ(profiles.GetActiveName(), "");
    EXPECT_TRUE(profiles.NameExists("b"));
    EXPECT_FALSE(profiles.NameExists("B"));
    EXPECT_FALSE(profiles.NameExists(nullptr));

    EXPECT_FALSE(profiles.SetActiveProfile(3));
    EXPECT_FALSE(profiles.SetActiveProfile(-1));
    EXPECT_TRUE(profiles.SetActiveProfile(2));

    profiles.DeleteProfile(0); // before the active one: the same player stays
    EXPECT_STREQ(profiles.GetActiveName(), "c");
    // Indices outside the list are ignored; the count after these two calls is still 2.
    profiles.DeleteProfile(5);
    profiles.DeleteProfile(-1);
    EXPECT_EQ(profiles.GetProfileCount(), 2);
    profiles.DeleteProfile(1); // the active last one: the one before it
    EXPECT_STREQ(profiles.GetActiveName(), "b");
    profiles.DeleteProfile(0);
    EXPECT_EQ(profiles.GetActiveIndex(), -1);
    EXPECT_FALSE(FileExists()) << "none of these saves";
}

// Takes the lowest number whose name is not in use, even below one that is taken. The comparison
// is exact, so "player1" and "Player01" do not block "Player1".
TEST_F(ProfilesTest, DefaultNameIsTheFirstFreeNumber)
{
    struct {
        std::vector<std::string> taken;
        const char* expected;
    } cases[] = {
        { {}, "Player1" },
        { { "Player1", "Player2" }, "Player3" },
        { { "Player2" }, "Player1" },
        { { "player1", "Player01" }, "Player1" },
    };
    for (const auto& c : cases) {
        CProfiles set;
        for (const auto& n : c.taken)
            set.AddProfile(n.c_str(), 0);
        EXPECT_EQ(set.MakeDefaultName(), c.expected);
    }

    CProfiles full;
    for (int i = 1; i <= 100; ++i)
        full.AddProfile(("Player" + std::to_string(i)).c_str(), 0);
    // With 1 to 100 taken the search gives up and returns the first name, which is in use, so
    // AddProfile can still refuse a default name.
    EXPECT_EQ(full.MakeDefaultName(), "Player1");

    CStringTable strings;
    const char text[] = "<String en=\"Player\" tr=\"Joueur\"/>";
    // The size leaves out the NUL that ends the literal, since it is not part of the text.
    ASSERT_TRUE(strings.LoadFromMemory(text, sizeof(text) - 1));
    g_strings = &strings;
    // The word before the number comes from the string table, so the free number is looked for
    // among the translated names: Joueur1 is taken, which gives Joueur2.
    profiles.AddProfile("Joueur1", 0);
    EXPECT_EQ(profiles.MakeDefaultName(), "Joueur2");
    // The table is a local, so the global pointer must be cleared before the test returns.
    g_strings = nullptr;
}
