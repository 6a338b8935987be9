/*
 * Loads small strings files into a CStringTable and checks its lookups: the text for a key, the
 * picture with its offsets, and the translation with scale and line spacing. Most tests fill the
 * table from memory through Table, with kStrings as the shared sample. The last one runs Load
 * against a pack and then the program folder, switching the pack off through global hooks. A
 * lookup that finds nothing leaves the caller's values alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/engine_hooks.h"
#include "services/resources/resource_pack.h"
#include "services/resources/string_table.h"
#include "support/test_support.h"
#include "tools/pack/pack_writer.h"

namespace {

CStringTable Table(const std::string& text)
{
    CStringTable t;
    EXPECT_TRUE(t.LoadFromMemory(text.data(), text.size()));
    return t;
}

// Seven elements of which four are usable: Play, Empty, Odd and the key ending in byte E9. The
// rest are another element name, a String without a key and a second Play.
const char kStrings[] =
    "<String en=\"Play\" tr=\"Spielen\" scale=\"1.25\" line_space=\"-3\" png=\"graph\\flag.png\" dx=\"4\" dy=\"-7\"/>\n"
    "<Other en=\"Ignored\" tr=\"no\"/>\n"
    "<String tr=\"no key\"/>\n"
    "<String en=\"Play\" tr=\"Second\"/>\n"
    "<String en=\"Empty\" tr=\"\" scale=\"2\"/>\n"
    "<String en=\"Odd\" tr=\"x\" scale=\"wide\" line_space=\"\" dx=\"left\"/>\n"
    "<String en=\"Caf\xE9\" tr=\"K\xE4\xFF\"/>\n";

} // namespace

TEST(Strings, AMissGivesBackTheVeryPointerPassedIn)
{
    CStringTable t = Table(kStrings);
    // The key begins with the stored key Play, so a match on the prefix alone would be caught.
    // EXPECT_EQ on two char pointers compares addresses, not letters.
    const char* key = "Player";
    EXPECT_EQ(t.GetText(key), key);
    EXPECT_EQ(t.GetText(nullptr), nullptr);
    // Keys are case-sensitive.
    const char* lower = "play";
    EXPECT_EQ(t.GetText(lower), lower);
    // Both offsets start at values the file does not hold, which shows that a miss does not write
    // to them.
    int dx = 11, dy = 12;
    EXPECT_EQ(t.GetPicture("play", &dx, &dy), nullptr);
    EXPECT_EQ(dx, 11);
    EXPECT_EQ(dy, 12);
}

TEST(Strings, EntriesWithTheirAttributes)
{
    CStringTable t = Table(kStrings);
    // The first of two entries with one key wins; other elements and a
    // String without its key are skipped.
    EXPECT_EQ(t.Count(), 4u);
    EXPECT_STREQ(t.GetText("Play"), "Spielen");
    EXPECT_EQ(t.GetText("Ignored"), std::string("Ignored"));

    int dx = 0, dy = 0;
    EXPECT_STREQ(t.GetPicture("Play", &dx, &dy), "graph\\flag.png");
    EXPECT_EQ(dx, 4);
    EXPECT_EQ(dy, -7);

    const char* text = "Play";
    double scale = 0;
    int lineSpace = 0;
    EXPECT_TRUE(t.Translate(&text, &scale, &lineSpace));
    EXPECT_STREQ(text, "Spielen");
    EXPECT_DOUBLE_EQ(scale, 1.25);
    EXPECT_EQ(lineSpace, -3);

    // Unreadable numbers are 0; a missing picture is an empty name.
    text = "Odd";
    // Nonzero start values prove that the zeros below were written by the call.
    scale = 9;
    lineSpace = 9;
    EXPECT_TRUE(t.Translate(&text, &scale, &lineSpace));
    EXPECT_DOUBLE_EQ(scale, 0.0);
    EXPECT_EQ(lineSpace, 0);
    dx = dy = 5;
    EXPECT_STREQ(t.GetPicture("Odd", &dx, &dy), "");
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

// Translate reports false for an empty text even though the entry exists and has a scale of 2, and
// it hands out none of its values. GetText still returns the empty text, so the two calls differ
// here on purpose of the entry, not of the key.
TEST(Strings, AnEmptyTranslationIsShownEmptyButNotTranslated)
{
    CStringTable t = Table(kStrings);
    EXPECT_STREQ(t.GetText("Empty"), "");
    const char* key = "Empty";
    const char* text = key;
    double scale = 7;
    int lineSpace = 7;
    EXPECT_FALSE(t.Translate(&text, &scale, &lineSpace));
    EXPECT_EQ(text, key);
    EXPECT_DOUBLE_EQ(scale, 7.0);
    EXPECT_EQ(lineSpace, 7);
    const char* missing = "Nothing";
    text = missing;
    EXPECT_FALSE(t.Translate(&text, &scale, &lineSpace));
    EXPECT_EQ(text, missing);
    EXPECT_FALSE(t.Translate(nullptr, &scale, &lineSpace));
}

TEST(Strings, HostileNumbersGiveNoScaleAndNoOffset)
{
    // Each value goes into all four numeric attributes and must be refused as a whole: 12abc is
    // not read as 12, and -2147483648 gives 0 although it fits an int.
    for (const char* v : { "nan", "inf", "1e300", "-1e300", "99999999999", "-2147483648", "12abc" }) {
        // Set up before the table is built, so that messages written while loading are caught as
        // well.
        LogCapture capture;
        std::string v2 = v;
        CStringTable t = Table("<String en=\"K\" tr=\"x\" png=\"p.png\" scale=\"" + v2 + "\" line_space=\"" + v2 +
                               "\" dx=\"" + v2 + "\" dy=\"" + v2 + "\"/>");
        double scale = -1;
        int lineSpace = -1;
        const char* text = "K";
        EXPECT_TRUE(t.Translate(&text, &scale, &lineSpace)) << v;
        EXPECT_EQ(scale, 0.0) << v;
        EXPECT_EQ(lineSpace, 0) << v;
        int dx = -1, dy = -1;
        EXPECT_NE(t.GetPicture("K", &dx, &dy), nullptr);
        EXPECT_EQ(dx, 0) << v;
        EXPECT_EQ(dy, 0) << v;
        EXPECT_EQ(capture.Count("strings.xml:1: <String "), 4u) << v;
    }
}

TEST(Strings, BytesAbove127SurviveInKeysAndTexts)
{
    CStringTable t = Table(kStrings);
    EXPECT_STREQ(t.GetText("Caf\xE9"), "K\xE4\xFF");
}

TEST(Strings, ABrokenFileLeavesTheTableEmpty)
{
    // The table starts filled, so a count of 0 afterwards shows that the old entries are gone and
    // that the complete entry before the break is not kept either.
    CStringTable t = Table(kStrings);
    const char broken[] = "<String en=\"A\" tr=\"B\"/><String en=";
    EXPECT_FALSE(t.LoadFromMemory(broken, std::strlen(broken)));
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_EQ(t.GetText("A"), std::string("A"));
}

TEST(Strings, LoadReadsThePackFirstThenTheDisk)
{
    HeadlessEnv env;
    ASSERT_NE(env.CreateEngine(), nullptr);
    env.programDir.Write("strings.xml", "<String en=\"Play\" tr=\"from disk\"/>");
    // The pack entry has the same name as the loose file but another text, so the result tells
    // which source was read.
    std::vector<PackSource> sources = { { "strings.xml", {} } };
    const std::string packed = "<String en=\"Play\" tr=\"from the pack\"/>";
    sources[0].data.assign(packed.begin(), packed.end());
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(PackBuild(sources, bytes, error, warnings)) << error;
    env.programDir.Write("data.bin", bytes);

    CResourcePack pack;
    ASSERT_TRUE(pack.Open());
    // Both globals are needed for the pack to be used: the hook is the way in and g_resourcePack
    // points to the local pack. They are reset below before the pack goes out of scope.
    g_resourcePack = &pack;
    g_engineHooks.packGetFile = ResourcePack_GetFile;
    CStringTable t;
    t.Load();
    EXPECT_STREQ(t.GetText("Play"), "from the pack");

    g_engineHooks.packGetFile = nullptr;
    g_resourcePack = nullptr;
    // Loading again into the same table replaces the text that came from the pack.
    t.Load();
    EXPECT_STREQ(t.GetText("Play"), "from disk");

    // Without a strings file the table is empty and texts stay English.
    std::remove(env.programDir.File("strings.xml").c_str());
    t.Load();
    EXPECT_EQ(t.Count(), 0u);
    EXPECT_STREQ(t.GetText("Play"), "Play");
}
