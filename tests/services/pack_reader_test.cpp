/*
 * Checks the pack reader against packs put together by hand. A HandPack holds the fields as they
 * will stand in the file: MakePack fills it consistently, a test may then falsify a field, and
 * Bytes() turns it into file contents. The fixture writes those bytes to data.bin and opens them
 * with one CResourcePack per test, so entries left over from an earlier open would show. The last
 * two tests turn to the program folder with its global hook and to the unscrambling routine.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_hooks.h"
#include "engine/pack_scramble.h"
#include "services/resources/resource_pack.h"
#include "support/test_support.h"

namespace {

// Packs are assembled here byte by byte, independently of the packer, so
// that a fault shared by writer and reader cannot hide.

void PutU32(std::vector<uint8_t>& v, uint32_t x)
{
    // Lowest byte first, whatever the byte order of the machine: 38 becomes 26 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

// XORs the bytes in [from, to) in place. The same call a second time would restore them, so each
// byte of a pack may pass through here just once.
void Scramble(std::vector<uint8_t>& v, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        v[i] ^= kPackScrambleByte;
}

// One directory record in file order: twelve bytes of numbers, then the name with no terminator.
struct Rec {
    // Counted from the start of the file, not from the end of the directory.
    uint32_t offset;
    uint32_t size;
    // Kept apart from name.size() so that a case can write a length that does not match the name.
    uint32_t nameLength;
    std::string name;
};

// A pack's fields as written; Bytes() writes them without any check.
struct HandPack {
    // Written as given, so it may disagree with recs.size().
    uint32_t count = 0;
    std::vector<Rec> recs;
    uint32_t padding = 0;          // extra bytes in the block after the records
    int64_t dirLength = -1;        // -1: the real length of the block
    std::vector<uint8_t> data;     // entry data after the block, unscrambled

    // Length of what follows the length word: 4 bytes for the count, 12 plus the name for each
    // record, and the padding. It goes by the real name, not by nameLength, so a falsified
    // nameLength does not move the data.
    uint32_t BlockLength() const
    {
        uint32_t n = 4 + padding;
        for (const Rec& r : recs)
            n += 12 + uint32_t(r.name.size());
        return n;
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> v;
        const uint32_t block = BlockLength();
        // The length word does not count its own 4 bytes. A dirLength of 0 or more changes this
        // word alone; the block is still written in full.
        PutU32(v, dirLength < 0 ? block : uint32_t(dirLength));
        PutU32(v, count);
        for (const Rec& r : recs) {
            PutU32(v, r.offset);
            PutU32(v, r.size);
            PutU32(v, r.nameLength);
            v.insert(v.end(), r.name.begin(), r.name.end());
        }
        v.resize(v.size() + padding, 0);
        // Starts at 4 because the length word stays plain.
        Scramble(v, 4, v.size());
        const size_t dataStart = v.size();
        v.insert(v.end(), data.begin(), data.end());
        // Starts at dataStart because a second XOR over the block would turn it back into plain
        // bytes.
        Scramble(v, dataStart, v.size());
        return v;
    }
};

// A consistent pack of the given files, in the given order, data after the
// directory.
HandPack MakePack(const std::vector<std::pair<std::string, std::string>>& files, uint32_t padding = 0)
{
    HandPack p;
    p.count = uint32_t(files.size());
    p.padding = padding;
    // Offsets stay 0 in this pass: they depend on the length of the whole block, which is known
    // once the names are in.
    for (const auto& f : files)
        p.recs.push_back({ 0, uint32_t(f.second.size()), uint32_t(f.first.size()), f.first });
    // For one file "a" holding "abc" the block is 4 + 12 + 1 = 17 bytes, so the data starts at 21
    // and the pack is 24 bytes long.
    uint32_t offset = 4 + p.BlockLength();
    for (size_t i = 0; i < files.size(); ++i) {
        p.recs[i].offset = offset;
        offset += uint32_t(files[i].second.size());
        p.data.insert(p.data.end(), files[i].second.begin(), files[i].second.end());
    }
    return p;
}

// Gives "<null>" where the reader returns no buffer, so a missing entry cannot be taken for an
// empty one. The caller owns the buffer, hence the copy and the std::free.
std::string Get(const CResourcePack& pack, const char* name)
{
    // No entry in these tests has this size, so a GetFile that leaves the size unset does not pass
    // unnoticed.
    uint32_t size = 0xDEAD;
    void* p = pack.GetFile(name, &size);
    if (!p)
        return "<null>";
    std::string s(static_cast<const char*>(p), size);
    std::free(p);
    return s;
}

class PackReader : public ::testing::Test {
protected:
    bool OpenBytes(const std::vector<uint8_t>& bytes)
    {
        env.programDir.Write("data.bin", bytes);
        return pack.OpenFile(env.programDir.File("data.bin"));
    }

    // Declared before pack, so it is built first and destroyed last.
    HeadlessEnv env;
    CResourcePack pack;
};

} // namespace

// Uses neither HandPack nor Scramble, so literal numbers alone pin the layout down: the data
// starts at 4 + 38 = 42, and "hi" takes two bytes, which puts "xyz" at 44.
TEST_F(PackReader, EveryFieldOfAHandWrittenPack)
{
    // The length word 38, then the block before scrambling: N = 2 and
    //   offset 42, size 2, name length 5, "a.txt"
    //   offset 44, size 3, name length 5, "d\\b.x"
    // and the data "hi" at 42 and "xyz" at 44.
    std::vector<uint8_t> block = {
        2, 0, 0, 0,
        42, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0, 'a', '.', 't', 'x', 't',
        44, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 'd', '\\', 'b', '.', 'x',
    };
    ASSERT_EQ(block.size(), 38u);
    std::vector<uint8_t> file = { 38, 0, 0, 0 };
    for (uint8_t b : block)
        file.push_back(b ^ kPackScrambleByte);
    for (char c : std::string("hixyz"))
        file.push_back(uint8_t(c) ^ kPackScrambleByte);

    ASSERT_TRUE(OpenBytes(file));
    EXPECT_TRUE(pack.IsLoaded());
    EXPECT_EQ(pack.EntryCount(), 2u);
    const PackEntry* a = pack.Find("a.txt");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->offset, 42u);
    EXPECT_EQ(a->size, 2u);
    const PackEntry* b = pack.Find("d\\b.x");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->offset, 44u);
    EXPECT_EQ(b->size, 3u);
    EXPECT_EQ(Get(pack, "a.txt"), "hi");
    EXPECT_EQ(Get(pack, "d\\b.x"), "xyz");
    // The look-up is exact: no slash form, no other case, no prefix.
    EXPECT_EQ(Get(pack, "d/b.x"), "<null>");
    EXPECT_EQ(Get(pack, "A.txt"), "<null>");
    EXPECT_EQ(Get(pack, "a.tx"), "<null>");
    EXPECT_EQ(pack.GetFile(nullptr, nullptr), nullptr);
    // The size pointer may be null.
    void* p = pack.GetFile("a.txt", nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "hi", 2), 0);
    std::free(p);
}

// Most limits are tried as a pair, the last value that is accepted and the first that is refused.
// A refused case changes one thing in a consistent pack, so the verdict can be traced to it.
TEST_F(PackReader, Limits)
{
    std::string name999(999, 'n');
    std::string name1000(1000, 'n');
    auto many = [](size_t n) {
        std::vector<std::pair<std::string, std::string>> files;
        for (size_t i = 0; i < n; ++i)
            files.push_back({ "f" + std::to_string(i), "x" });
        return files;
    };
    struct Case {
        const char* what;
        HandPack pack;
        bool accepted;
    };
    std::vector<Case> cases;
    // Takes the pack by value, so the changes of one case do not reach the next through "one".
    auto with = [](HandPack p, auto change) {
        change(p);
        return p;
    };
    const HandPack one = MakePack({ { "a", "abc" } });

    cases.push_back({ "a consistent pack", one, true });
    cases.push_back({ "directory length 0", with(one, [](HandPack& p) { p.dirLength = 0; }), false });
    cases.push_back({ "directory length 3", with(one, [](HandPack& p) { p.dirLength = 3; }), false });
    // Here 4 + 17 + 3 - 3 = 21. A block of 21 bytes after the length word would end at 25, one
    // byte past the 24 of the file.
    cases.push_back({ "directory length past the end of the file",
                      with(one, [](HandPack& p) { p.dirLength = int64_t(4 + p.BlockLength() + p.data.size() - 3); }), false });
    {
        // A block of exactly 0xFFFFF bytes: one record and padding.
        const uint32_t padding = kPackMaxDirectoryLength - one.BlockLength();
        // MakePack counts the padding when it works out the offsets, so the entry stays readable
        // and the directory length alone decides.
        cases.push_back({ "directory length 0xFFFFF", MakePack({ { "a", "abc" } }, padding), true });
        cases.push_back({ "directory length 0x100000", MakePack({ { "a", "abc" } }, padding + 1), false });
    }
    // 9999 such records take 168877 bytes, far below the directory limit, so the next case can
    // fail on the count alone.
    cases.push_back({ "9999 entries", MakePack(many(9999)), true });
    cases.push_back({ "10000 entries", MakePack(many(10000)), false });
    cases.push_back({ "count 0", with(one, [](HandPack& p) { p.count = 0; }), false });
    // The block ends after the first record, so there is nothing to read the second from.
    cases.push_back({ "count above the records", with(one, [](HandPack& p) { p.count = 2; }), false });
    cases.push_back({ "name length 999", MakePack({ { name999, "abc" } }), true });
    cases.push_back({ "name length 1000", MakePack({ { name1000, "abc" } }), false });
    cases.push_back({ "name length 0", with(one, [](HandPack& p) { p.recs[0].nameLength = 0; }), false });
    // One byte of name is left in the block where the record claims two.
    cases.push_back({ "name length past the block", with(one, [](HandPack& p) { p.recs[0].nameLength = 2; }), false });
    cases.push_back({ "size 0", with(one, [](HandPack& p) { p.recs[0].size = 0; }), false });
    // The entry starts at 21, and 21 + 4 = 25 is past the file's 24 bytes.
    cases.push_back({ "entry one byte past the end", with(one, [](HandPack& p) { p.recs[0].size += 1; }), false });
    // In 32 bits 0xFFFFFFFF + 2 is 1, which looks like an end inside the file; a bounds check must
    // not add the two in that width.
    cases.push_back({ "entry whose end wraps around 32 bits",
                      with(one, [](HandPack& p) { p.recs[0].offset = 0xFFFFFFFFu; p.recs[0].size = 2; }), false });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool opened = OpenBytes(c.pack.Bytes());
        EXPECT_EQ(opened, c.accepted);
        EXPECT_EQ(pack.IsLoaded(), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(pack.EntryCount(), size_t(c.pack.count));
            // The last entry ends exactly at the end of the file.
            const Rec& last = c.pack.recs.back();
            EXPECT_EQ(Get(pack, last.name.c_str()).size(), last.size);
        } else {
            EXPECT_EQ(pack.EntryCount(), 0u);
            EXPECT_EQ(Get(pack, c.pack.recs[0].name.c_str()), "<null>");
        }
    }
}

// The last entry ends at the last byte of the file, so even the longest cut, 48 of 49 bytes, must
// be refused. The full pack is opened first to show that the bytes are valid before cutting.
TEST_F(PackReader, TooSmallAndTruncatedFilesAreRefused)
{
    const std::vector<uint8_t> full = MakePack({ { "one", "first" }, { "two", "second" } }).Bytes();
    ASSERT_TRUE(OpenBytes(full));
    for (size_t n = 0; n < full.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
        EXPECT_FALSE(OpenBytes(cut));
        EXPECT_EQ(pack.EntryCount(), 0u);
    }
}

TEST_F(PackReader, ADirectoryFailingHalfWayLeavesNoEntries)
{
    HandPack p = MakePack({ { "good", "1" }, { "bad", "2" } });
    // The first record stays valid, so a reader that stores entries as it goes already holds
    // "good" when it meets this one.
    p.recs[1].size = 0;
    // A pack that opened before is emptied by the failed open too.
    ASSERT_TRUE(OpenBytes(MakePack({ { "good", "1" } }).Bytes()));
    EXPECT_FALSE(OpenBytes(p.Bytes()));
    EXPECT_FALSE(pack.IsLoaded());
    EXPECT_EQ(pack.EntryCount(), 0u);
    EXPECT_EQ(pack.Find("good"), nullptr);
    EXPECT_EQ(Get(pack, "good"), "<null>");
}

TEST_F(PackReader, DuplicatesKeepTheFirstAndCaseMatters)
{
    ASSERT_TRUE(OpenBytes(MakePack({ { "Dir\\A.png", "first" }, { "Dir\\A.png", "second" }, { "dir\\a.png", "lower" } }).Bytes()));
    // Three records, two entries: the second "Dir\\A.png" is dropped without the pack being
    // refused.
    EXPECT_EQ(pack.EntryCount(), 2u);
    EXPECT_EQ(Get(pack, "Dir\\A.png"), "first");
    EXPECT_EQ(Get(pack, "dir\\a.png"), "lower");
    EXPECT_EQ(Get(pack, "DIR\\A.PNG"), "<null>");
}

TEST_F(PackReader, DamagedBytesNeverReadOutOfBounds)
{
    const std::vector<uint8_t> good =
        MakePack({ { "a", "alpha" }, { "b\\c", std::string(70, 'c') }, { "d", "delta" } }).Bytes();
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> bad = good;
        // One to four changes a round, each an XOR with 1 to 255; with 0 the byte would stay as it
        // was.
        int flips = 1 + int(rng() % 4);
        for (int i = 0; i < flips; ++i)
            bad[rng() % bad.size()] ^= uint8_t(1 + rng() % 255);
        // Refusing a damaged pack is a correct answer; the checks below are for packs that still
        // open.
        if (!OpenBytes(bad))
            continue;
        // Whatever survived must be served within the file.
        for (const auto& [name, entry] : pack.Directory()) {
            uint32_t size = 0;
            void* p = pack.GetFile(name.c_str(), &size);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(size, entry.size);
            std::free(p);
        }
    }
}

TEST_F(PackReader, OpenReadsDataBinInTheProgramFolderAndServesTheHook)
{
    ASSERT_NE(env.CreateEngine(), nullptr);
    CResourcePack fromDisk;
    // data.bin has not been written yet. The same object must open it afterwards, so a failed Open
    // may not spoil it.
    EXPECT_FALSE(fromDisk.Open());
    env.programDir.Write("data.bin", MakePack({ { "strings.xml", "<String/>" } }).Bytes());
    ASSERT_TRUE(fromDisk.Open());

    EXPECT_EQ(ResourcePack_GetFile("strings.xml", nullptr), nullptr); // no pack installed
    g_resourcePack = &fromDisk;
    uint32_t size = 0;
    void* p = ResourcePack_GetFile("strings.xml", &size);
    // Reset before the ASSERT, which returns from the test on failure and would leave the global
    // pointing at a destroyed local.
    g_resourcePack = nullptr;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(static_cast<char*>(p), size), "<String/>");
    std::free(p);
}

// Lengths 0 to 100 from five start positions reach any special handling of unaligned heads and
// short tails. The bytes around the range keep 0x55, so a write outside it is caught as well.
TEST(PackUnscramble, EveryLengthAndAlignmentMatchesTheByteRule)
{
    // The factor 37 is odd, so any 256 neighbouring bytes differ from one another and a byte taken
    // from the wrong place shows.
    std::vector<uint8_t> src(300);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = uint8_t(i * 37 + 11);
    for (size_t start = 0; start < 5; ++start) {
        for (size_t n = 0; n <= 100; ++n) {
            std::vector<uint8_t> dst(src.size(), 0x55);
            PackUnscramble(dst.data() + start, src.data() + start, n);
            for (size_t i = 0; i < dst.size(); ++i) {
                uint8_t want = (i >= start && i < start + n) ? uint8_t(src[i] ^ kPackScrambleByte) : 0x55;
                ASSERT_EQ(dst[i], want) << "start " << start << " length " << n << " byte " << i;
            }
        }
    }
    // In place, twice, gives the original back.
    std::vector<uint8_t> v = src;
    // Source and destination may be the same buffer, and since XOR is its own inverse the second
    // call undoes the first.
    PackUnscramble(v.data(), v.data(), v.size());
    EXPECT_NE(v, src);
    PackUnscramble(v.data(), v.data(), v.size());
    EXPECT_EQ(v, src);
}
