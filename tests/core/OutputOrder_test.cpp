// The order kept between the jobs of a parallel batch: a later job that shares
// a file with an earlier one must wait for it, so the batch gives what one run
// after the other gives. Worked out from the paths alone, with no thread.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/run/OutputOrder.h"
#include "support/TestFiles.h"

namespace {

using TDepends = std::vector<std::vector<std::size_t>>;

TEST(OutputOrder, LaterJobsWaitForEarlierOnesSharingAFile) {
    TTempDir dir;
    const std::string d = dir.Folder();
    WriteBytes(d + "a.wav", {1});
    WriteBytes(d + "a.sam", {1});
    WriteBytes(d + "b.wav", {1});
    std::filesystem::create_directory(dir.Path() / "sub");
    const struct {
        const char* what;
        std::vector<std::string> sources;
        std::vector<std::vector<std::string>> outputs;
        TDepends expected;
    } cases[] = {
        {"two sources, one output name",
         {d + "a.wav", d + "a.sam"},
         {{d + "a_8N.adp", d + "a_8N.asm"}, {d + "a_8N.adp", d + "a_8N.asm"}},
         {{}, {0}}},
        {"the same file spelled two ways",
         {d + "a.wav", d + "a.sam"},
         {{d + "a_8N.adp"}, {d + "sub/../a_8N.adp"}},
         {{}, {0}}},
        {"a source named like another's preview is read after it is written",
         {d + "a.wav", d + "a_8N.wav"},
         {{d + "a_8N.adp", d + "a_8N.wav"}, {d + "a_8N_8N.adp"}},
         {{}, {0}}},
        {"an output named like an earlier source is written after it is read",
         {d + "b.wav", d + "a.wav"},
         {{d + "b_8N.adp"}, {d + "b.wav"}},
         {{}, {0}}},
        {"a chain: each waits for the one before, the third for the last writer",
         {d + "a.wav", d + "a.sam", d + "b.wav"},
         {{d + "x.adp"}, {d + "x.adp"}, {d + "x.adp"}},
         {{}, {0}, {1}}},
        {"files with nothing in common run side by side",
         {d + "a.wav", d + "b.wav", d + "a.sam"},
         {{d + "a_8N.adp"}, {d + "b_8N.adp"}, {d + "sub/a_8N.adp"}},
         {{}, {}, {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JobDependencies(c.sources, c.outputs), c.expected);
    }
}

} // namespace
