#include <gtest/gtest.h>

#include <filesystem>

#include "base/Paths.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Runs in a fresh folder as the current one, as the command line does.
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Before = fs::current_path();
        fs::current_path(Dir.Path());
    }
    void TearDown() override { fs::current_path(Before); }
    TTempDir Dir;
    fs::path Before;
};

// Two spellings of one file have one key whether or not any of it exists
// yet, and the key does not change once the folders are made; two files do
// not share one.
TEST_F(PathsTest, FileKeysAreOnePerFileBeforeAndAfterItsFoldersExist) {
    struct TCase {
        std::string A, B;
        bool Same;
    };
    std::vector<TCase> cases = {
        {"o/a_8N.adp", "./o/a_8N.adp", true},
        {"o/a_8N.adp", "o/../o/./a_8N.adp", true},
        {"o/a_8N.adp", Dir.File("o/a_8N.adp"), true},
        {"new/deep/../a.bin", "new/a.bin", true},
        {"o/a_8N.adp", "o/b_8N.adp", false},
        {"o/a_8N.adp", "a_8N.adp", false},
#ifdef _WIN32
        // Windows takes these names as the same file.
        {"O/A_8N.ADP", "o/a_8N.adp", true},
        {"o./a_8N.adp", "o/a_8N.adp", true},
        {"o/a_8N.adp. .", "o/a_8N.adp", true},
        {"o\\a_8N.adp", "o/a_8N.adp", true},
#else
        {"O/a_8N.adp", "o/a_8N.adp", false},
        {"o./a_8N.adp", "o/a_8N.adp", false},
#endif
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.A + " " + c.B);
        for (const char* folder : {"o", "new"}) fs::remove_all(folder);
        const std::string a = FileKey(c.A), b = FileKey(c.B);
        EXPECT_EQ(a == b, c.Same) << a << " " << b;
        fs::create_directories("o");
        fs::create_directories("new/deep");
        EXPECT_EQ(FileKey(c.A), a);
        EXPECT_EQ(FileKey(c.B), b);
    }
#ifndef _WIN32
    // A link is followed as far as it exists.
    fs::create_symlink("o", "lnk");
    EXPECT_EQ(FileKey("lnk/a_8N.adp"), FileKey("o/a_8N.adp"));
#endif
}

} // namespace
