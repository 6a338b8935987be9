/*
 * Checks reading and writing of ini-style settings files, with the results judged both through the
 * read functions and by the exact bytes left on disk. The fixture gives a test its own temporary
 * folder and turns paths into backslash form, so the calls under test go through path mapping
 * while dir.Write and dir.Read reach the same file directly. A parameterised table covers how text
 * becomes an integer. The later tests make several writes in a row to one file, so their order
 * matters: a later call works on what the earlier ones left.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ini.h"
#include "support/test_support.h"

namespace {

class IniTest : public ::testing::Test {
protected:
    // The file's path as the engine spells it, with backslashes.
    std::string Path(const std::string& name = "Settings.dat") const
    {
        // The name is appended without a separator, so dir.Path() has to end with one. Slashes
        // inside the name are turned too, which lets a caller pass "DATA/Settings.dat".
        std::string p = dir.Path() + name;
        for (char& c : p)
            if (c == '/')
                c = '\\';
        return p;
    }

    // Members are built in this order and destroyed in reverse, so the environment is set up
    // before the folder and outlives it.
    HeadlessEnv env;
    TempDir dir;
};

TEST_F(IniTest, MissingThingsGiveTheDefault)
{
    // No file at all.
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "SoundVol", 99), 99);
    EXPECT_EQ(PlatformIni_ReadString(Path(), "Audio", "SoundVol", "dflt"), "dflt");
    EXPECT_EQ(PlatformIni_ReadString(Path(), "Audio", "SoundVol", nullptr), "");

    dir.Write("Settings.dat", "Loose=1\n[Audio]\nSoundVol=5\n; MusicVol=7\nMusicVol\n");
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Graphics", "SoundVol", 99), 99) << "missing section";
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "Volume", 99), 99) << "missing key";
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "MusicVol", 62), 62) << "a comment or a line without '=' is no key";
    EXPECT_EQ(PlatformIni_ReadString(Path(), "", "Loose", "d"), "d") << "keys before the first section belong to none";
    EXPECT_EQ(PlatformIni_ReadInt(Path(), nullptr, "SoundVol", 1), 1);
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", nullptr, 1), 1);
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "SoundVol", 99), 5);
}

struct IntCase {
    const char* text;
    int expected; // with the default 77
};

void PrintTo(const IntCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class IniIntTest : public IniTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(IniIntTest, ReadsLeadingDigits)
{
    const IntCase& c = GetParam();
    // The text goes in raw, so its blanks, signs and quotes reach the parser as they would from a
    // real file. For the empty case the line is just "k=".
    dir.Write("Settings.dat", std::string("[A]\nk=") + c.text + "\n");
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "A", "k", 77), c.expected) << "value \"" << c.text << "\"";
}

// Text without leading digits gives 0, as "abc" and "-" show, while an empty value gives the
// default 77. 4294967297 is 2^32 + 1, so the expected 1 is what its low 32 bits hold. The smallest
// int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(Table, IniIntTest,
    ::testing::Values(
        IntCase { "42", 42 },
        IntCase { "  -7  ", -7 },
        IntCase { "+5", 5 },
        IntCase { "12ab", 12 },
        IntCase { "abc", 0 },
        IntCase { "-", 0 },
        IntCase { "", 77 },
        IntCase { "\"3\"", 3 },
        IntCase { "4294967297", 1 },
        IntCase { "-2147483648", -2147483647 - 1 }),
    [](const ::testing::TestParamInfo<IntCase>& i) { return "value_" + TestCaseName(i.param.text); });

TEST_F(IniTest, NamesIgnoreCaseAndTheFirstMatchCounts)
{
    // One file gathers the awkward spellings: a UTF-8 byte order mark before the first header,
    // blanks inside the brackets and around the key, a repeated key, a repeated section, mixed
    // line endings, and no line break at the end. If the mark were taken as part of the first
    // line, "[ audio ]" would not be seen as a header and the first check would give 0 instead of
    // 12.
    dir.Write("Settings.dat",
        "\xEF\xBB\xBF[ audio ]\r\n"
        "  SOUNDVOL = 12 \r\n"
        "soundvol=13\r\n"
        "Title=\"  spaced  \"\r\n"
        "Odd='x\"\r\n"
        "[AUDIO]\r\n"
        "MusicVol=3\r\n"
        "[Graphics]\n"
        "Fullscreen=0");
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "SoundVol", 0), 12);
    EXPECT_EQ(PlatformIni_ReadString(Path(), "AUDIO", "title", ""), "  spaced  ") << "matching quotes are stripped";
    EXPECT_EQ(PlatformIni_ReadString(Path(), "Audio", "Odd", ""), "'x\"") << "unmatched quotes stay";
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "MusicVol", 62), 62) << "only the first section of a name is read";
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "graphics", "FULLSCREEN", 1), 0) << "LF lines and a last line without one";
}

TEST_F(IniTest, RoundTripMakesTheFileWithCrlf)
{
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "Audio", "SoundVol", "99"));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "Audio", "MusicVol", "62"));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "Graphics", "Fullscreen", "1"));
    // Differs from the first write only in case, so it must replace the 99 in place. The file
    // keeps the spelling "SoundVol" and gains no second line.
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "audio", "soundvol", "40"));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "Graphics", "Empty", ""));
    EXPECT_EQ(dir.Read("Settings.dat"),
        "[Audio]\r\nSoundVol=40\r\nMusicVol=62\r\n[Graphics]\r\nFullscreen=1\r\nEmpty=\r\n");
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "SoundVol", 0), 40);
    EXPECT_EQ(PlatformIni_ReadString(Path(), "Graphics", "Empty", "d"), "") << "present but empty is not missing";
    EXPECT_FALSE(dir.Exists("Settings.dat.tmp"));
}

TEST_F(IniTest, AppendsAtTheEndOfTheSectionAndKeepsTheRest)
{
    dir.Write("Settings.dat",
        "; my settings\n"
        "[Audio]\n"
        "SoundVol = 99\n"
        "\n"
        "; graphics next\n"
        "[Graphics]\n"
        "Fullscreen=1");
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "AUDIO", "MusicVol", "62"));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "Graphics", "Widescreen", "0"));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "Cursor", "Custom", "1"));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "audio", "soundvol", "5"));
    // MusicVol lands after the section's last entry, before the blank line and the comment that
    // lead to the next header. The unfinished line "Fullscreen=1" gets its line break before
    // Widescreen follows. New lines take the file's LF ending rather than CRLF, and the replaced
    // SoundVol line loses the blanks around its '='.
    EXPECT_EQ(dir.Read("Settings.dat"),
        "; my settings\n"
        "[Audio]\n"
        "SoundVol=5\n"
        "MusicVol=62\n"
        "\n"
        "; graphics next\n"
        "[Graphics]\n"
        "Fullscreen=1\n"
        "Widescreen=0\n"
        "[Cursor]\n"
        "Custom=1\n");
}

TEST_F(IniTest, NullValueRemovesTheKeyAndNullKeyTheSection)
{
    dir.Write("Settings.dat", "[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "A", "X", nullptr));
    // Removing a key or a section that does not exist counts as success, and the result below
    // shows nothing else is touched.
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "A", "missing", nullptr));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "b", nullptr, nullptr));
    ASSERT_TRUE(PlatformIni_WriteString(Path(), "NoSuch", nullptr, nullptr));
    EXPECT_EQ(dir.Read("Settings.dat"), "[A]\r\ny=2\r\n");
}

TEST_F(IniTest, PathsAreMappedAndFailuresLeaveTheFileAlone)
{
    // A folder spelled in another case is found; the file keeps its new name.
    dir.Write("Data/keep.txt", "");
    ASSERT_TRUE(PlatformIni_WriteString(Path("DATA/Settings.dat"), "A", "k", "1"));
    EXPECT_EQ(dir.Read("Data/Settings.dat"), "[A]\r\nk=1\r\n");
    EXPECT_EQ(PlatformIni_ReadInt(Path("data\\settings.dat"), "a", "K", 0), 1);

    EXPECT_FALSE(PlatformIni_WriteString(Path("NoFolder/Settings.dat"), "A", "k", "1"));
    EXPECT_FALSE(PlatformIni_WriteString(Path("Data"), "A", "k", "1")) << "a folder is no file";

    dir.Write("Settings.dat", "[A]\nk=1\n");
    struct Refused {
        const char* section;
        const char* key;
        const char* value;
    };
    // Each row differs from a valid write in one argument that could not be stored and read back
    // as given. A line break in the value would start a new section, and the key "k=j" would read
    // back as key "k" with a value beginning "j=".
    const Refused refused[] = {
        { nullptr, "k", "2" },
        { "A", "k", "2\n[B]" },
        { "A", "k\r", "2" },
        { "A\n", "k", "2" },
        { "A", "k=j", "2" },
        { "A]", "k", "2" },
        { "A", "", "2" },
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(PlatformIni_WriteString(Path(), r.section, r.key, r.value))
            << (r.section ? r.section : "(null)") << " / " << r.key << " / " << r.value;
    EXPECT_EQ(dir.Read("Settings.dat"), "[A]\nk=1\n");
}

TEST_F(IniTest, SeveralWritesGoInOneRewriteOrNotAtAll)
{
    dir.Write("Settings.dat", "; kept\n[Audio]\nSoundVol=1\n");
    // The entries apply in order and see each other's effect: the fourth matches the first without
    // regard to case, so 41 replaces 40 on the same line.
    ASSERT_TRUE(PlatformIni_WriteStrings(Path(), {
        { "Audio", "SoundVol", "40" },
        { "Audio", "MusicVol", "62" },
        { "Graphics", "Fullscreen", "0" },
        { "audio", "soundvol", "41" },
    }));
    EXPECT_EQ(dir.Read("Settings.dat"), "; kept\n[Audio]\nSoundVol=41\nMusicVol=62\n[Graphics]\nFullscreen=0\n");

    // One refused write refuses them all: the file stays as it was.
    EXPECT_FALSE(PlatformIni_WriteStrings(Path(), {
        { "Audio", "SoundVol", "7" },
        { "Graphics", "Fullscreen", "1\n[Evil]" },
    }));
    // The first entry of the refused batch was valid by itself, so reading 41 and not 7 shows that
    // it was held back too.
    EXPECT_EQ(PlatformIni_ReadInt(Path(), "Audio", "SoundVol", 0), 41);
    // An empty list has nothing to refuse and succeeds.
    EXPECT_TRUE(PlatformIni_WriteStrings(Path(), {}));
    EXPECT_FALSE(PlatformIni_WriteStrings(Path("NoFolder/Settings.dat"), { { "A", "k", "1" } }));
}

} // namespace
