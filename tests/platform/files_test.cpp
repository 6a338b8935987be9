/*
 * Runs the file layer against real temporary folders: finding files whose path is spelled
 * differently, replacing a file as a whole, listing by pattern and mapping.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/test_support.h"

TEST(PlatformFiles, BackslashesAndCaseAreMendedOnDisk)
{
    TempDir dir;
    dir.Write("Graph/Logo/Pic.png", "x");
    PlatformFiles files(dir.Path(), dir.Path() + "user/");
    std::vector<uint8_t> data;
    // The path differs from the disk in both separators and letter case, in the folders as well as
    // the file name.
    EXPECT_TRUE(files.ReadFile(dir.Path() + "graph\\logo\\pic.png", data));
    EXPECT_EQ(data.size(), 1u);
    EXPECT_FALSE(files.ReadFile(dir.Path() + "graph\\logo\\none.png", data));
}

TEST(PlatformFiles, AtomicWriteReplacesWholeOrNothing)
{
    TempDir dir;
    PlatformFiles files(dir.Path(), dir.Path() + "user/");
    std::string path = files.UserFolder() + "Profiles.dat";
    ASSERT_FALSE(files.UserFolder().empty());
    ASSERT_TRUE(files.WriteFileAtomic(path, "first", 5));
    // The second text has another length than the first, so leftovers of either would show in the
    // comparison.
    ASSERT_TRUE(files.WriteFileAtomic(path, "second", 6));
    std::vector<uint8_t> data;
    ASSERT_TRUE(files.ReadFile(path, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), "second");
    // A folder that cannot take the file leaves nothing behind.
    EXPECT_FALSE(files.WriteFileAtomic(dir.Path() + "missing/x.dat", "x", 1));
}

TEST(PlatformFiles, EnumerationSortsAndSkipsDotEntries)
{
    TempDir dir;
    dir.Write("logo/b.png", "");
    dir.Write("logo/a.PNG", "");
    dir.Write("logo/c.jpg", "");
    dir.Write("logo/sub/x.png", "");
    PlatformFiles files(dir.Path(), dir.Path() + "user/");
    auto pngs = files.Enumerate(dir.Path() + "logo\\*.png");
    ASSERT_EQ(pngs.size(), 2u);
    // The files were created in the other order, so this checks the sorting, and the upper-case
    // extension still matches the pattern.
    EXPECT_EQ(pngs[0].name, "a.PNG");
    EXPECT_EQ(pngs[1].name, "b.png");
    auto all = files.Enumerate(dir.Path() + "logo\\*.*");
    // Three files and the folder sub: *.* also takes names without a dot, while the entries . and
    // .. are left out.
    EXPECT_EQ(all.size(), 4u);
    MappedFile m = files.Map(dir.Path() + "logo/b.png");
    // An empty file maps successfully with size 0, so validity cannot be judged by the size.
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.Size(), 0u);
}
