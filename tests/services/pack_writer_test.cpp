/*
 * Checks the packer by reading its output back with CResourcePack. Some tests run the whole
 * command line through PackMain on a content folder on disk; the others hand in-memory sources to
 * PackBuild and pass the resulting bytes, with the sources they should match, to
 * PackWriteAndCheck. Refused input must leave no output, and a failed run must not harm a pack
 * that is already there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "services/resources/resource_pack.h"
#include "support/test_support.h"
#include "tools/pack/pack_writer.h"

namespace {

// Built from the string's length, so NUL bytes inside are kept.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Copies the buffer by its size rather than up to a NUL, because the packed image has one in the
// middle; then frees it, as the caller must.
std::string Get(const CResourcePack& pack, const char* name)
{
    uint32_t size = 0;
    void* p = pack.GetFile(name, &size);
    if (!p)
        return "<null>";
    std::string s(static_cast<const char*>(p), size);
    std::free(p);
    return s;
}

class Packer : public ::testing::Test {
protected:
    // Runs the command line on the content folder.
    int Run(const std::string& output)
    {
        // A local copy, because argv needs writable characters. It has to live until PackMain
        // returns.
        std::string folder = env.programDir.File("content");
        char* argv[] = { const_cast<char*>("pack"), folder.data(), const_cast<char*>(output.c_str()) };
        return PackMain(3, argv);
    }

    // Four files that belong in the pack, then four that do not. clip.avi sits beside game.txt,
    // which is packed, so its folder is not what keeps it out.
    void WriteContent()
    {
        TempDir& d = env.programDir;
        d.Write("content/strings.xml", "<String en=\"a\" tr=\"b\"/>");
        d.Write("content/dialogs/game.txt", "game window");
        // The length 7 is given because the NUL would otherwise end the string after four bytes.
        d.Write("content/graph/City/Night Sky.png", std::string("\x89PNG\0\x01\xFF", 7));
        d.Write("content/level/levels.xml", "<Levels/>");
        // Read only from disk by the game.
        d.Write("content/links.txt", "http://example.invalid\n");
        d.Write("content/logo/a.png", "logo");
        d.Write("content/video/intro.OGV", "video");
        d.Write("content/dialogs/clip.avi", "video");
    }

    HeadlessEnv env;
};

} // namespace

// Names go in with the disk's forward slashes and must come out with backslashes, the form the
// reader looks up.
TEST_F(Packer, RoundTripLeavesDiskOnlyFilesOut)
{
    WriteContent();
    const std::string out = env.programDir.File("data.bin");
    ASSERT_EQ(Run(out), 0);
    // No temporary file may stay beside the finished pack.
    EXPECT_FALSE(env.programDir.Exists("data.bin.tmp"));

    CResourcePack pack;
    ASSERT_TRUE(pack.OpenFile(out));
    EXPECT_EQ(pack.EntryCount(), 4u);
    EXPECT_EQ(Get(pack, "strings.xml"), "<String en=\"a\" tr=\"b\"/>");
    EXPECT_EQ(Get(pack, "dialogs\\game.txt"), "game window");
    EXPECT_EQ(Get(pack, "graph\\City\\Night Sky.png"), std::string("\x89PNG\0\x01\xFF", 7));
    EXPECT_EQ(Get(pack, "level\\levels.xml"), "<Levels/>");
    for (const char* name : { "links.txt", "logo\\a.png", "video\\intro.OGV", "dialogs\\clip.avi", "data.bin" })
        EXPECT_EQ(pack.Find(name), nullptr) << name;

    // Entries follow each other in the byte order of their names.
    uint32_t last = 0;
    for (const auto& [name, entry] : pack.Directory()) {
        EXPECT_GT(entry.offset, last) << name;
        last = entry.offset;
    }
}

// Equal input must give equal bytes, wherever the output goes. The first run inside the folder
// creates data.bin there and the second one finds it.
TEST_F(Packer, RunsGiveIdenticalBytesEvenWithTheOutputInsideTheFolder)
{
    WriteContent();
    ASSERT_EQ(Run(env.programDir.File("outside.bin")), 0);
    const std::string first = env.programDir.Read("outside.bin");
    // The later runs find their own earlier output in the folder and must
    // not pack it.
    const std::string inside = env.programDir.File("content/data.bin");
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Run(inside), 0);
        EXPECT_EQ(env.programDir.Read("content/data.bin"), first) << "run " << run;
    }
}

TEST_F(Packer, RefusedInputs)
{
    // Data defaults to one valid byte, so the name is what gets a source refused.
    auto src = [](const std::string& name, const std::string& data = "x") { return PackSource { name, Bytes(data) }; };
    std::vector<PackSource> many;
    // One more than the 9999 entries a pack may hold.
    for (int i = 0; i < 10000; ++i)
        many.push_back(src("f" + std::to_string(i)));
    std::vector<PackSource> longNames;
    // Names of 991 to 994 bytes, each allowed by itself. 1100 records of at least 12 + 991 bytes
    // make 1103300, past the limit of 1048575, while the count stays low.
    for (int i = 0; i < 1100; ++i)
        longNames.push_back(src(std::to_string(i) + std::string(990, 'n')));
    struct Case {
        const char* what;
        std::vector<PackSource> sources;
        // A piece of the message that tells which rule refused the input; without it a case could
        // pass for the wrong reason.
        const char* errorPart;
    };
    // The duplicate case keeps its two "b" entries apart and gives them different data, so
    // comparing neighbours in the given order would miss them.
    std::vector<Case> cases = {
        { "slash", { src("dialogs/game.txt") }, "slash" },
        { "dot dot", { src("graph\\..\\secret") }, ".." },
        { "leading dot dot", { src("..\\up.txt") }, ".." },
        { "leading separator", { src("\\root.txt") }, "leading separator" },
        { "trailing separator", { src("graph\\") }, "empty folder" },
        { "doubled separator", { src("graph\\\\a.png") }, "empty folder" },
        { "colon", { src("C:\\game\\a.png") }, "colon" },
        { "NUL", { src(std::string("a\0b", 3)) }, "NUL" },
        { "empty name", { src("") }, "empty name" },
        { "name of 1000 bytes", { src(std::string(1000, 'n')) }, "999" },
        { "empty file", { src("a.txt", "") }, "empty file" },
        { "duplicate", { src("b"), src("a"), src("b", "y") }, "duplicate" },
        { "nothing", {}, "nothing" },
        { "10000 entries", many, "too many" },
        { "directory past 0xFFFFF", longNames, "directory too long" },
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> out;
        std::string error;
        std::vector<std::string> warnings;
        EXPECT_FALSE(PackBuild(c.sources, out, error, warnings));
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // A refusal must not hand back a half-built pack.
        EXPECT_TRUE(out.empty());
    }
}

// Sits on two limits at once, 9998 + 1 = 9999 entries and a name of 999 bytes, and the reader has
// to accept the result too.
TEST_F(Packer, LimitsThatStillFitAreWritten)
{
    std::vector<PackSource> sources;
    for (int i = 0; i < 9998; ++i)
        sources.push_back({ "f" + std::to_string(i), Bytes("x") });
    sources.push_back({ std::string(999, 'n'), Bytes("long") });
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(PackBuild(sources, bytes, error, warnings)) << error;
    ASSERT_TRUE(PackWriteAndCheck(env.programDir.File("data.bin"), bytes, sources, error)) << error;
    CResourcePack pack;
    ASSERT_TRUE(pack.OpenFile(env.programDir.File("data.bin")));
    EXPECT_EQ(pack.EntryCount(), 9999u);
    EXPECT_EQ(Get(pack, std::string(999, 'n').c_str()), "long");
}

// The look-up tells case apart, so both files can be packed and read back. One warning covers the
// pair and names both; "b" causes none.
TEST_F(Packer, NamesDifferingOnlyInCaseArePackedWithAWarning)
{
    std::vector<PackSource> sources = { { "Graph\\A.png", Bytes("1") }, { "graph\\a.png", Bytes("2") }, { "b", Bytes("3") } };
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> warnings;
    ASSERT_TRUE(PackBuild(sources, bytes, error, warnings)) << error;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Graph\\A.png"), std::string::npos);
    EXPECT_NE(warnings[0].find("graph\\a.png"), std::string::npos);
    ASSERT_TRUE(PackWriteAndCheck(env.programDir.File("data.bin"), bytes, sources, error)) << error;
}

// The previous pack must survive any failure, whether it comes from a name, from the data or from
// the folder itself.
TEST_F(Packer, AFailedRunLeavesThePreviousPackAlone)
{
    struct Case {
        const char* what;
        const char* file; // written into the content folder; null: no folder
        const char* content;
    };
    // A backslash is an ordinary character in a POSIX file name, but inside a pack it separates
    // folders, so such a file could not keep its name.
    const Case cases[] = {
        { "a file name with a backslash", "bad\\name.txt", "b" },
        { "an empty file", "empty.txt", "" },
        { "no content folder", nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so a bad file from one cannot fail the next.
        TempDir dir;
        env.programDir.Write("data.bin", "previous");
        if (c.file) {
            // A valid file next to the bad one, so the run cannot fail merely for having nothing
            // to pack.
            dir.Write("content/a.txt", "a");
            dir.Write(std::string("content/") + c.file, c.content);
        }
        std::string folder = dir.File("content");
        std::string out = env.programDir.File("data.bin");
        char* argv[] = { const_cast<char*>("pack"), folder.data(), out.data() };
        EXPECT_EQ(PackMain(3, argv), 1);
        EXPECT_EQ(env.programDir.Read("data.bin"), "previous");
    }
    // Missing arguments give 2, to be told apart from the 1 of a run that failed.
    char* argv[] = { const_cast<char*>("pack") };
    EXPECT_EQ(PackMain(1, argv), 2);
}

TEST_F(Packer, TheCheckRemovesAPackThatDoesNotReadBack)
{
    std::vector<PackSource> sources = { { "a", Bytes("alpha") } };
    std::vector<uint8_t> bytes;
    std::string error;
    std::vector<std::string> warnings;
    // "alpha" and "omega" are both five bytes long, so comparing sizes would not find the
    // difference; the contents have to be compared.
    ASSERT_TRUE(PackBuild(sources, bytes, error, warnings));
    // The bytes hold "alpha" but the check is told to expect "omega".
    std::vector<PackSource> expected = { { "a", Bytes("omega") } };
    EXPECT_FALSE(PackWriteAndCheck(env.programDir.File("data.bin"), bytes, expected, error));
    EXPECT_FALSE(env.programDir.Exists("data.bin"));
    // A folder that does not exist cannot be written.
    EXPECT_FALSE(PackWriteAndCheck(env.programDir.File("no/such/data.bin"), bytes, sources, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}
