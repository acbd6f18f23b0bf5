/*
 * Checks that scratch files follow the environment's temporary folder. A guard object saves the
 * variables and points them at a folder in its constructor, then puts them back in its destructor,
 * so the scopes in the test decide which folder is in force. The environment is shared by the
 * whole process, so nested guards must end in the reverse of the order they began.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "base/ScratchFile.h"
#include "support/TestFiles.h"

namespace {

// Points the temporary folder elsewhere for the test's length.
class TTemporaryFolder {
public:
    explicit TTemporaryFolder(const std::string& folder) {
        for (const char* name : kNames) {
            const char* was = std::getenv(name);
            // Copied before Set, which may invalidate the pointer getenv gave. An empty optional
            // means the variable was not set, so the destructor removes it.
            Saved.push_back(was ? std::optional<std::string>(was) : std::nullopt);
            Set(name, folder);
        }
    }
    ~TTemporaryFolder() {
        for (std::size_t i = 0; i < std::size(kNames); ++i)
            if (Saved[i])
                Set(kNames[i], *Saved[i]);
            else
                Unset(kNames[i]);
    }

private:
#ifdef _WIN32
    static constexpr const char* kNames[] = {"TMP", "TEMP"};
    static void Set(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }
    static void Unset(const char* name) { _putenv_s(name, ""); }
#else
    static constexpr const char* kNames[] = {"TMPDIR"};
    static void Set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    static void Unset(const char* name) { unsetenv(name); }
#endif
    std::vector<std::optional<std::string>> Saved;
};

// Scratch files go where the user's temporary folder is, not always /tmp:
// one that is missing makes none, one that is there takes them.
TEST(ScratchFileTest, ScratchFilesGoToTheUsersTemporaryFolder) {
    TTempDir dir;
    {
        const TTemporaryFolder missing(dir.File("missing"));
        EXPECT_FALSE(TScratchFile().Ok());
        EXPECT_EQ(ScratchFolder(), dir.File("missing"));
    }
    const TTemporaryFolder there(dir.Folder());
    TScratchFile file;
    ASSERT_TRUE(file.Ok());
    const char bytes[] = "scratch";
    ASSERT_TRUE(file.Write(3, bytes, sizeof bytes));
    // sizeof counts the closing zero, so the bytes read back end as a C string.
    char back[sizeof bytes] = {};
    ASSERT_TRUE(file.Read(3, back, sizeof back));
    EXPECT_STREQ(back, bytes);
}

} // namespace
