#include <gtest/gtest.h>

#include <filesystem>

#include "base/OutputFile.h"
#include "support/TestFiles.h"

TEST(OutputFile, ReplacesTheFinalNameOnlyOnCommit) {
    TTempDir dir;
    WriteBytes(dir.File("out.bin"), {9, 9});
    TOutputFile out;
    ASSERT_TRUE(out.Create(dir.File("out.bin")));
    ASSERT_TRUE(out.Write("\x01\x02\x03", 3));
    EXPECT_EQ(ReadBytes(dir.File("out.bin")), (std::vector<std::uint8_t>{9, 9}));
    ASSERT_TRUE(out.Commit());
    EXPECT_EQ(ReadBytes(dir.File("out.bin")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
}

TEST(OutputFile, DiscardedOrAbandonedOutputsLeaveNothingBehind) {
    TTempDir dir;
    WriteBytes(dir.File("keep.bin"), {7});
    {
        TOutputFile out;
        ASSERT_TRUE(out.Create(dir.File("keep.bin")));
        out.Write("x", 1);
    } // destroyed without commit
    TOutputFile discarded;
    ASSERT_TRUE(discarded.Create(dir.File("new.bin")));
    discarded.Discard();
    EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.bin"});
    EXPECT_EQ(ReadBytes(dir.File("keep.bin")), std::vector<std::uint8_t>{7});
}

TEST(OutputFile, ImpossiblePathsCannotBeCreated) {
    TTempDir dir;
    WriteBytes(dir.File("plain"), {1});
    std::filesystem::create_directories(dir.Path() / "folder");
    for (const std::string& path :
         {dir.File("plain/x.adp"), dir.File("missing/x.adp"), dir.File("folder"), dir.Folder(), std::string()}) {
        SCOPED_TRACE(path);
        TOutputFile out;
        EXPECT_FALSE(out.Create(path));
    }
}

#ifndef _WIN32
TEST(OutputFile, AFullDiskFailsTheCommitAndKeepsTheDevice) {
    TOutputFile out;
    ASSERT_TRUE(out.Create("/dev/full"));
    out.Write("abc", 3);
    EXPECT_FALSE(out.Commit());
    EXPECT_FALSE(std::filesystem::is_regular_file("/dev/full"));
}
#endif
