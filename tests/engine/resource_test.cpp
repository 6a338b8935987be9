/*
 * Exercises the engine's resource functions: loading, path building, enumeration, and the
 * attaching of scrambled packs. The fixture puts a fake pack behind g_engineHooks.packGetFile,
 * which serves g_packFiles and notes the names it is asked for in g_packAsked, while the files on
 * disk live in the program folder of HeadlessEnv. Load() pairs a load with its free so that tests
 * can compare plain strings. MakeZip and Scramble build the packs for the attach test, and
 * EnginePack_Read is tested directly on a byte array.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <minizip/zip.h>

#include "engine/engine.h"
#include "engine/engine_hooks.h"
#include "engine/pack_scramble.h"
#include "engine/resource_local.h"
#include "support/test_support.h"

namespace {

// A fake resource pack behind the engine's hook: the files it holds and the
// names it was asked for.
std::map<std::string, std::string> g_packFiles;
// Holds hits and misses alike, in the order asked.
std::vector<std::string> g_packAsked;

void* FakePackGetFile(const char* name, uint32_t* size)
{
    g_packAsked.push_back(name);
    auto it = g_packFiles.find(name);
    if (it == g_packFiles.end())
        return nullptr;
    // The extra byte keeps malloc from being asked for 0 bytes, where it may return null, which
    // would look like a miss.
    void* data = std::malloc(it->second.size() + 1);
    std::memcpy(data, it->second.data(), it->second.size());
    *size = uint32_t(it->second.size());
    // The buffer passes to the caller; nothing here keeps or frees it.
    return data;
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_packFiles.clear();
        g_packAsked.clear();
        g_engineHooks.packGetFile = FakePackGetFile;
        engine = env.CreateEngine();
        ASSERT_NE(engine, nullptr);
    }
    // The hook is a global that outlives the fixture, so it must not be left pointing at the fake
    // pack for later tests.
    void TearDown() override { g_engineHooks.packGetFile = nullptr; }

    // Loads a file; "<null>" when it fails. *size gets the reported size.
    std::string Load(const char* name, uint32_t* size = nullptr)
    {
        // A marker value: if it comes back, the load did not write the size.
        uint32_t n = 0xDEADBEEF;
        void* data = engine->Resource_Load(name, &n);
        if (size)
            *size = n;
        if (!data)
            return "<null>";
        // Builds the string from the reported size rather than up to a zero byte, so a wrong size
        // shows up in the comparison.
        std::string s(static_cast<const char*>(data), n);
        engine->Resource_Free(data);
        return s;
    }

    // The program folder in the engine's spelling, with backslashes.
    std::string AppPath() const { return engine->Resource_MakePath(nullptr); }

    HeadlessEnv env;
    Engine* engine = nullptr;
};

TEST_F(ResourceTest, ThePackComesFirstForRelativeNames)
{
    // The pack and the disk hold different text under the same name, so the result tells which one
    // was read.
    g_packFiles["level\\a.xml"] = "from pack";
    env.programDir.Write("level/a.xml", "from disk");
    env.programDir.Write("Data/Sub/fwd.txt", "forward");

    uint32_t size = 0;
    EXPECT_EQ(Load("level\\a.xml", &size), "from pack");
    EXPECT_EQ(size, 9u);

    // A miss in the pack reads the disk; the pack is asked with the name as given.
    EXPECT_EQ(Load("Data/Sub/fwd.txt"), "forward");
    EXPECT_EQ(Load("data\\SUB\\Fwd.TXT"), "forward") << "backslashes and letter case are mended on disk";
    // Three loads, three requests: the hit is at index 0 and the two misses follow.
    ASSERT_EQ(g_packAsked.size(), 3u);
    EXPECT_EQ(g_packAsked[1], "Data/Sub/fwd.txt");
    EXPECT_EQ(g_packAsked[2], "data\\SUB\\Fwd.TXT");

    // Without a pack at all the disk is read.
    g_engineHooks.packGetFile = nullptr;
    EXPECT_EQ(Load("level\\a.xml"), "from disk");
}

TEST_F(ResourceTest, AbsoluteNamesAreNeverAskedOfThePack)
{
    env.programDir.Write("abs.txt", "absolute");
    // Two spellings of one file: the host's own path and the engine's with backslashes.
    std::string slashes = env.programDir.File("abs.txt");
    std::string backslashes = AppPath() + "abs.txt";
    ASSERT_EQ(backslashes[0], '\\');
    g_packFiles[slashes] = "wrong";
    g_packFiles[backslashes] = "wrong";
    g_packFiles["C:\\abs.txt"] = "wrong";

    EXPECT_EQ(Load(slashes.c_str()), "absolute");
    EXPECT_EQ(Load(backslashes.c_str()), "absolute");
    EXPECT_EQ(Load("C:\\abs.txt"), "<null>");
    EXPECT_TRUE(g_packAsked.empty());
}

TEST_F(ResourceTest, EmptyAndMissingFiles)
{
    env.programDir.Write("empty.txt", "");
    env.programDir.Write("folder/x", "");

    // Starts at a value other than 0, so that the 0 below must have been written by the load.
    uint32_t size = 7;
    void* data = engine->Resource_Load("empty.txt", &size);
    EXPECT_NE(data, nullptr) << "an empty file is a buffer of size 0";
    EXPECT_EQ(size, 0u);
    engine->Resource_Free(data);

    EXPECT_EQ(Load("missing.txt", &size), "<null>");
    EXPECT_EQ(size, 0xDEADBEEFu) << "the size is left alone";
    EXPECT_STREQ(engine->System_GetErrorMessage(), "Can't load resource: missing.txt");
    EXPECT_EQ(Load("folder"), "<null>") << "a folder is no file";

    EXPECT_EQ(engine->Resource_Load(nullptr), nullptr);
    engine->Resource_Free(nullptr);
    data = engine->Resource_Load("empty.txt");
    EXPECT_NE(data, nullptr) << "no size wanted";
    engine->Resource_Free(data);
}

TEST_F(ResourceTest, MakePathJoinsAndNeverCuts)
{
    const std::string app = AppPath();
    ASSERT_FALSE(app.empty());
    EXPECT_EQ(app.back(), '\\');
    EXPECT_EQ(std::string(engine->Resource_MakePath("a/b\\c.txt")), app + "a\\b\\c.txt");
    EXPECT_EQ(std::string(engine->Resource_MakePath("/x/y")), "\\x\\y");
    EXPECT_EQ(std::string(engine->Resource_MakePath("D:/x")), "D:\\x");
    EXPECT_EQ(std::string(engine->Resource_MakePath("")), app);

    // 259 characters fit; one more fails whole.
    std::string fits = "\\" + std::string(258, 'f');
    ASSERT_NE(engine->Resource_MakePath(fits.c_str()), nullptr);
    EXPECT_EQ(std::string(engine->Resource_MakePath(fits.c_str())), fits);
    EXPECT_EQ(engine->Resource_MakePath((fits + "g").c_str()), nullptr);
    // The limit counts the joined path: the folder plus 260 - app.size() characters makes 260, one
    // too many. After pop_back it is 259 and fits.
    std::string relative(260 - app.size(), 'r');
    EXPECT_EQ(engine->Resource_MakePath(relative.c_str()), nullptr);
    relative.pop_back();
    EXPECT_NE(engine->Resource_MakePath(relative.c_str()), nullptr);

    // The INI file of a path too long is no file.
    engine->System_SetStateString(ENGINE_INIFILE, (fits + "g").c_str());
    EXPECT_EQ(engine->System_GetStateString(ENGINE_INIFILE), nullptr);

    const std::wstring appW = engine->Resource_MakePathW(L"");
    EXPECT_EQ(appW.back(), L'\\');
    EXPECT_EQ(engine->Resource_MakePathW(L"a/b"), appW + L"a\\b");
    EXPECT_EQ(engine->Resource_MakePathW(L"/x/y"), L"\\x\\y");
    // A drive letter alone makes a name absolute, even with no slash after it, so the program
    // folder is not put in front.
    EXPECT_EQ(engine->Resource_MakePathW(L"C:x"), L"C:x");
}

TEST_F(ResourceTest, EnumerationOfFilesAndFolders)
{
    env.programDir.Write("shots/shot001.bmp", "");
    env.programDir.Write("shots/shot002.BMP", "");
    env.programDir.Write("shots/shot0003.bmp", "");
    env.programDir.Write("shots/notes.txt", "");
    env.programDir.Write("shots/DirB/x", "");
    env.programDir.Write("shots/dirA/x", "");

    auto all = [&](char* (Engine::*op)(const char*), const char* wildcard) {
        std::vector<std::string> names;
        // The first call passes the wildcard and later ones pass null to go on, until null marks
        // the end.
        for (char* n = (engine->*op)(wildcard); n; n = (engine->*op)(nullptr))
            names.push_back(n);
        return names;
    };
    // Each ? stands for exactly one character, so shot0003.bmp is left out, while letter case is
    // ignored and shot002.BMP matches.
    EXPECT_EQ(all(&Engine::Resource_EnumFiles, "shots\\shot???.bmp"),
        (std::vector<std::string> { "shot001.bmp", "shot002.BMP" }));
    // Names come in byte order: shot0003 precedes shot001 because its third digit is 0 and not 1.
    // The two folders are not listed.
    EXPECT_EQ(all(&Engine::Resource_EnumFiles, "shots/*.*"),
        (std::vector<std::string> { "notes.txt", "shot0003.bmp", "shot001.bmp", "shot002.BMP" }));
    // Byte order again: the capital D sorts before the small d, although A would come before B.
    EXPECT_EQ(all(&Engine::Resource_EnumFolders, "SHOTS\\*"), (std::vector<std::string> { "DirB", "dirA" }))
        << "no \".\" or \"..\"";
    EXPECT_EQ(engine->Resource_EnumFiles(nullptr), nullptr) << "an exhausted search stays closed";
    EXPECT_EQ(engine->Resource_EnumFiles("shots\\*.png"), nullptr);
    EXPECT_EQ(engine->Resource_EnumFolders("nowhere\\*"), nullptr);

    // A new wildcard restarts; shutdown closes a running search.
    ASSERT_NE(engine->Resource_EnumFiles("shots\\*.txt"), nullptr);
    // Only one .txt file exists, so going on with the old search would give null; the same name
    // again proves a restart.
    EXPECT_STREQ(engine->Resource_EnumFiles("shots\\*.txt"), "notes.txt");
    engine->System_Shutdown();
    EXPECT_EQ(engine->Resource_EnumFiles(nullptr), nullptr);
}

// A zip holding one stored file, as bytes.
std::string MakeZip(const TempDir& dir)
{
    std::string path = dir.File("plain.zip");
    zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    // The ASSERT macros return without a value, so a function that returns a string has to use
    // EXPECT.
    EXPECT_NE(zf, nullptr);
    zip_fileinfo info {};
    EXPECT_EQ(zipOpenNewFileInZip(zf, "inside.txt", &info, nullptr, 0, nullptr, 0, nullptr, 0, 0), ZIP_OK);
    EXPECT_EQ(zipWriteInFileInZip(zf, "hello", 5), ZIP_OK);
    zipCloseFileInZip(zf);
    // zipClose writes the zip's central directory, so the file is complete only after it and must
    // not be read earlier.
    zipClose(zf, nullptr);
    return dir.Read("plain.zip");
}

// XOR with a fixed byte undoes itself, so the reader recovers the zip by applying the same step.
std::string Scramble(std::string bytes)
{
    for (char& c : bytes)
        c = char(uint8_t(c) ^ kPackScrambleByte);
    return bytes;
}

TEST_F(ResourceTest, PacksAreAttachedOnceWhateverTheCase)
{
    TempDir scratch;
    const std::string zip = MakeZip(scratch);
    env.programDir.Write("Packs/game.pak", Scramble(zip));
    env.programDir.Write("Packs/plain.zip", zip);
    env.programDir.Write("Packs/text.pak", Scramble("not a zip at all, just text"));

    EXPECT_TRUE(engine->Resource_AttachPack("Packs\\game.pak", "secret"));
    EXPECT_FALSE(engine->Resource_AttachPack("packs/GAME.PAK")) << "the same pack in other letters";
    EXPECT_FALSE(engine->Resource_AttachPack("Packs\\plain.zip")) << "an unscrambled zip reads as noise";
    EXPECT_FALSE(engine->Resource_AttachPack("Packs\\text.pak"));
    EXPECT_FALSE(engine->Resource_AttachPack("Packs\\missing.pak"));
    EXPECT_FALSE(engine->Resource_AttachPack(nullptr));

    // Attached packs take no part in loading.
    EXPECT_EQ(Load("inside.txt"), "<null>");

    engine->Resource_RemovePack("PACKS\\game.pak");
    EXPECT_TRUE(engine->Resource_AttachPack("packs\\game.pak")) << "removed under another spelling";
    engine->Resource_RemoveAllPacks();
    EXPECT_TRUE(engine->Resource_AttachPack("Packs\\game.pak"));
    // Neither a null name nor an unknown one removes anything, which the refused attach below
    // confirms.
    engine->Resource_RemovePack(nullptr);
    engine->Resource_RemovePack("Packs\\other.pak");
    EXPECT_FALSE(engine->Resource_AttachPack("Packs\\game.pak")) << "still attached";
}

TEST(PackReadTest, UnscramblesOnlyWhatItRead)
{
    const uint8_t bytes[6] = { 1, 2, 3, 4, 5, 6 };
    EnginePackStream s;
    s.data = bytes;
    s.size = sizeof(bytes);
    // From position 2, only 4 of the 6 bytes are left, although 8 are asked for.
    s.pos = 2;

    uint8_t buf[8];
    std::memset(buf, 0xEE, sizeof(buf));
    EXPECT_EQ(EnginePack_Read(&s, buf, 8), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(buf[i], uint8_t(bytes[2 + i] ^ kPackScrambleByte)) << i;
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(buf[i], 0xEE) << "byte " << i << " was not read and must not change";
    EXPECT_EQ(s.pos, 6u);
    EXPECT_EQ(EnginePack_Read(&s, buf, 8), 0u) << "at the end";
    // The read at the end left the buffer as it was: still bytes[2], which is 3, from the first
    // read.
    EXPECT_EQ(buf[0], uint8_t(3 ^ kPackScrambleByte));

    // Reading starts at pos, so setting it back to 0 reads the first bytes again.
    s.pos = 0;
    EXPECT_EQ(EnginePack_Read(&s, buf, 2), 2u);
    EXPECT_EQ(buf[1], uint8_t(2 ^ kPackScrambleByte));
    EXPECT_EQ(EnginePack_Read(nullptr, buf, 2), 0u);
}

} // namespace
