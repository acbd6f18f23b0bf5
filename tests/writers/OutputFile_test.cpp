/*
 * Tests the output file that the program writes through: Create opens it, Write adds bytes, and
 * Commit makes them appear under the final name. Until Commit succeeds, an earlier file of that
 * name must stay as it was, and an output that is discarded, destroyed or fails to commit must
 * leave no temporary in the folder. Devices and pipes are the exception, being written in place.
 * Most tests work in a fresh temporary folder and check both the contents and the folder's list of
 * names, since a leftover temporary shows only in the list.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base/OutputFile.h"
#include "base/TemporaryRegistry.h"
#include "support/TestFiles.h"

TEST(OutputFile, ReplacesTheFinalNameOnlyOnCommit) {
    TTempDir dir;
    WriteBytes(dir.File("out.bin"), {9, 9});
    TOutputFile out;
    ASSERT_TRUE(out.Create(dir.File("out.bin")));
    ASSERT_TRUE(out.Write("\x01\x02\x03", 3));
    // Read between Write and Commit: the new bytes must not be visible under the final name yet.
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
        // Gives the abandoned output some content, so that the destructor has a written temporary
        // to remove.
        out.Write("x", 1);
    } // destroyed without commit
    TOutputFile discarded;
    ASSERT_TRUE(discarded.Create(dir.File("new.bin")));
    // The object is still alive when the folder is listed below, so Discard itself must do the
    // removal, not the destructor.
    discarded.Discard();
    EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.bin"});
    EXPECT_EQ(ReadBytes(dir.File("keep.bin")), std::vector<std::uint8_t>{7});
}

// A rename that fails is a failed commit (the removal of the temporary that
// follows must not hide it): the earlier file stays and nothing is left.
TEST(OutputFile, AFailedRenameFailsTheCommitAndKeepsTheEarlierFile) {
    // Two ways to make the rename fail after Create has succeeded: a folder takes the name in the
    // meantime, or the existing file is held so that it cannot be replaced.
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "the name became a folder" : "the file cannot be replaced");
        TTempDir dir;
        const std::string path = dir.File("out.bin");
        TOutputFile out;
        if (folder) {
            ASSERT_TRUE(out.Create(path));
            std::filesystem::create_directory(path); // after the checks of Create
            // Content in the folder means that it cannot be removed as an empty one to make way
            // for the output.
            WriteBytes(dir.File("out.bin/inside"), {4});
        } else {
            WriteBytes(path, {9, 9});
            ASSERT_TRUE(out.Create(path));
        }
        ASSERT_TRUE(out.Write("\x01\x02\x03", 3));
        // Declared after dir and out, so it is destroyed first and the hold ends before they clean
        // up.
        const TUnreplaceableFile held(path);
        if (!folder && !held.Held()) {
            std::printf("skipped: the file cannot be made unreplaceable here\n");
            // Continues instead of using GTEST_SKIP, which would mark the whole test as skipped
            // although the folder case has run.
            continue;
        }
        EXPECT_FALSE(out.Commit());
        // The output is still in scope here, so the failed Commit must already have removed its
        // temporary.
        EXPECT_EQ(dir.List(), std::vector<std::string>{"out.bin"});
        if (!folder) {
            EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{9, 9}));
        }
    }
}

TEST(OutputFile, ImpossiblePathsCannotBeCreated) {
    TTempDir dir;
    WriteBytes(dir.File("plain"), {1});
    std::filesystem::create_directories(dir.Path() / "folder");
    // In order: a parent that is a plain file, a parent that does not exist, an existing folder,
    // the temporary folder itself, and an empty path.
    for (const std::string& path :
         {dir.File("plain/x.adp"), dir.File("missing/x.adp"), dir.File("folder"), dir.Folder(), std::string()}) {
        SCOPED_TRACE(path);
        TOutputFile out;
        EXPECT_FALSE(out.Create(path));
    }
}

#ifdef _WIN32
// NUL is in every folder without being listed: written in place, never renamed over.
TEST(OutputFile, TheNullDeviceIsWrittenInPlace) {
    for (const char* name : {"NUL", "nul.adp"}) {
        SCOPED_TRACE(name);
        TOutputFile out;
        ASSERT_TRUE(out.Create(name));
        EXPECT_TRUE(out.Write("abc", 3));
        EXPECT_TRUE(out.Commit());
    }
}
#endif

#ifndef _WIN32
TEST(OutputFile, AFullDiskFailsTheCommitAndKeepsTheDevice) {
    TOutputFile out;
    ASSERT_TRUE(out.Create("/dev/full"));
    // The result is not checked, because the failure may be reported here or later; what counts is
    // that Commit reports it.
    out.Write("abc", 3);
    EXPECT_FALSE(out.Commit());
    // Renaming a temporary over the device would have left a regular file in its place.
    EXPECT_FALSE(std::filesystem::is_regular_file("/dev/full"));
}
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TEST(OutputFile, ALinkKeepsPointingAtItsTargetWhichIsReplacedWhole) {
    TTempDir dir;
    std::filesystem::create_directories(dir.Path() / "full");
    std::filesystem::create_directories(dir.Path() / "lnk");
    WriteBytes(dir.File("full/big.adp"), std::vector<std::uint8_t>(9000, 5));
    // A relative target is resolved from the link's own folder, so from lnk this leads to
    // full/big.adp.
    std::filesystem::create_symlink("../full/big.adp", dir.Path() / "lnk/big.adp");
    {
        // Abandoned (as on a full disk): the file pointed to stays whole.
        TOutputFile out;
        ASSERT_TRUE(out.Create(dir.File("lnk/big.adp")));
        out.Write("new", 3);
    }
    EXPECT_EQ(ReadBytes(dir.File("full/big.adp")), std::vector<std::uint8_t>(9000, 5));
    TOutputFile out;
    ASSERT_TRUE(out.Create(dir.File("lnk/big.adp")));
    ASSERT_TRUE(out.Write("\x01\x02", 2));
    ASSERT_TRUE(out.Commit());
    // A rename onto the link's own name would have replaced the link with a regular file and left
    // the old target unchanged.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path() / "lnk/big.adp"));
    EXPECT_EQ(ReadBytes(dir.File("full/big.adp")), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"full", "lnk"}));
    // The list above names only the top level, so the target's folder is counted separately: one
    // entry means no temporary was left beside big.adp.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "full"), {}), 1);
}

TEST(OutputFile, AFifoWithoutReaderFailsAtOnceAndOneWithAReaderIsWrittenInPlace) {
    TTempDir dir;
    const std::string fifo = dir.File("pipe.adp");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    TOutputFile lonely;
    EXPECT_FALSE(lonely.Create(fifo)); // would wait forever for a reader

    // Without O_NONBLOCK this open would wait for a writer, which only this same thread could
    // provide.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    TOutputFile out;
    ASSERT_TRUE(out.Create(fifo));
    ASSERT_TRUE(out.Write("abc", 3));
    ASSERT_TRUE(out.Commit());
    char got[4] = {};
    // Asks for 4 bytes and must get 3: nothing beyond the written text is in the pipe. The fourth
    // byte of got stays zero and ends the string for the comparison below.
    EXPECT_EQ(::read(reader, got, sizeof got), 3);
    EXPECT_STREQ(got, "abc");
    ::close(reader);
    EXPECT_FALSE(std::filesystem::is_regular_file(fifo));
}

TEST(OutputFile, ANameTooLongForTheFileSystemCannotBeCreated) {
    TTempDir dir;
    // With ".adp" the name has 260 characters, over the usual limit of 255 for one name; the
    // 200-character one below comes to 204 and fits.
    const std::string longName = dir.File(std::string(256, 'n') + ".adp");
    EXPECT_FALSE(CanCreateOutput(longName));
    TOutputFile out;
    EXPECT_FALSE(out.Create(longName));
    EXPECT_TRUE(CanCreateOutput(dir.File(std::string(200, 'n') + ".adp")));
    EXPECT_FALSE(CanCreateOutput(dir.File("missing/x.adp")));
    // Asking whether an output can be created must not leave a file behind, even when the answer
    // is yes.
    EXPECT_TRUE(dir.List().empty());
}
#endif

#ifndef _WIN32
// What a second Ctrl-C does before it exits, in a child process (the table is
// the process's own): the temporaries of outputs in the making are removed,
// a committed output is not touched. Its temporaries carry the output's name
// hash and the writer's process id.
TEST(OutputFile, RegisteredTemporariesAreRemovedAtOnceOnRequest) {
    TTempDir dir;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child only gathers results and reports them through its exit status. A failed ASSERT
    // here would merely return from the test body, and the child would carry on as a second copy
    // of the test run.
    if (child == 0) {
        TOutputFile open, done;
        const bool made = open.Create(dir.File("a_8N.adp")) && open.Write("x", 1) &&
                          done.Create(dir.File("b_8N.adp")) && done.Write("y", 1) && done.Commit();
        // The process id is taken in the child, since the child is the writer.
        const std::string prefix = TemporaryPrefix("a_8N.adp") + std::to_string(::getpid()) + "-";
        const auto names = dir.List();
        // Two names are expected before the removal: the temporary of a_8N.adp, still open, and
        // the committed b_8N.adp.
        const bool named = names.size() == 2 && names[0].rfind(prefix, 0) == 0;
        RemoveRegisteredTemporaries();
        ::_exit(made && named ? 0 : 3); // no destructor runs, as after the signal
    }
    int status = 0;
    // The folder may be listed only once the child has ended, or the removal might still be under
    // way.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"b_8N.adp"});
}
#endif
