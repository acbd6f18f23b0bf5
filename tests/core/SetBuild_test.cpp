#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "core/SetBuild.h"
#include "core/SetPlan.h"
#include "core/SoundSet.h"
#include "support/TestFiles.h"

namespace {

// A set of two sounds with a bank, planned in a fresh folder.
struct TPlannedSet {
    TTempDir Dir;
    TSoundSet Set;
    TSetPlan Plan;

    TPlannedSet() {
        WriteBytes(Dir.File("a.wav"), MakeWave8(1, 8000, std::vector<std::uint8_t>(300, 140)));
        WriteBytes(Dir.File("b.wav"), MakeWave8(1, 8000, std::vector<std::uint8_t>(101, 90)));
        const TSetParse parse = ParseSoundSet("[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n"
                                              "[[sound]]\nsource = \"a.wav\"\n[[sound]]\nsource = \"b.wav\"\n",
                                              Dir.File("set.toml"));
        EXPECT_TRUE(parse.Problems.empty());
        Set = parse.Set;
        Plan = PlanSoundSet(Set);
        EXPECT_TRUE(Plan.Problems.empty());
    }

    TSetBuildOutcome Build(const std::atomic<bool>* cancel, std::vector<std::size_t>* done = nullptr,
                           TSetBuildHooks hooks = {}) const {
        hooks.OnSoundDone = [done](std::size_t sound, const std::vector<std::string>& errors) {
            EXPECT_TRUE(errors.empty());
            if (done) done->push_back(sound);
        };
        return BuildSoundSet(Set, Plan, FindSetWork(Plan), 2, cancel, hooks);
    }
};

// The window and the command line share this loop: it must report each sound
// in the set's order, build the bank, and then find nothing left to do.
TEST(SetBuildTest, BuildsEverySoundInOrderThenFindsNothingToDo) {
    const TPlannedSet planned;
    std::vector<std::size_t> done;
    const TSetBuildOutcome first = planned.Build(nullptr, &done);
    EXPECT_TRUE(first.Succeeded());
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(first.Converted, 2u);
    ASSERT_TRUE(first.BankBuilt);
    EXPECT_TRUE(std::filesystem::exists(planned.Set.BankPath));
    EXPECT_EQ(SetBuildSummary(planned.Set, first).rfind("2 converted, 0 up to date, 0 failed; ", 0), 0u);

    const TSetWork again = FindSetWork(planned.Plan);
    EXPECT_TRUE(again.Due.empty());
    EXPECT_EQ(again.UpToDate, 2u);
}

// A build stopped before it starts converts nothing, writes no bank and
// leaves the sounds due for the next build.
TEST(SetBuildTest, ACancelledBuildWritesNoBankAndLeavesTheSoundsDue) {
    const TPlannedSet planned;
    const std::atomic<bool> cancel{true};
    const TSetBuildOutcome outcome = planned.Build(&cancel);
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_FALSE(outcome.Succeeded());
    EXPECT_FALSE(outcome.BankBuilt);
    EXPECT_FALSE(std::filesystem::exists(planned.Set.BankPath));
    EXPECT_EQ(FindSetWork(planned.Plan).Due.size(), 2u);
}

// Another process may write a sound's outputs between their conversion and
// the moment the record takes them in (in the set's order, long after with
// several workers): the record holds what this build wrote, so such a sound
// is due again rather than taken as up to date.
TEST(SetBuildTest, TheRecordHoldsWhatThisBuildWroteNotWhatCameAfter) {
    const TPlannedSet planned;
    const std::string binary = planned.Plan.Sounds[1].Job.BinaryPath();
    TSetBuildHooks hooks;
    hooks.OnFinish = [&](std::size_t sound) {
        if (sound == 1) WriteBytes(binary, {1, 2, 3, 4}); // as another convert would
    };
    const TSetBuildOutcome outcome = planned.Build(nullptr, nullptr, hooks);
    ASSERT_TRUE(outcome.Succeeded());
    EXPECT_EQ(FindSetWork(planned.Plan).Due, std::vector<std::size_t>{1});
}

// However the set file is named (its folder part differs), its record is the
// same and each sound stays up to date.
TEST(SetBuildTest, TheRecordDoesNotDependOnHowTheSetFileIsNamed) {
    const TPlannedSet planned;
    ASSERT_TRUE(planned.Build(nullptr).Succeeded());
    const std::string folder = planned.Dir.Folder();
    const std::string text = "[set]\noutput-dir = \"out\"\nbank = \"bank.bin\"\n"
                             "[[sound]]\nsource = \"a.wav\"\n[[sound]]\nsource = \"b.wav\"\n";
    for (const std::string& spelling : {folder + "/./set.toml", folder + "//set.toml", folder + "/out/../set.toml"}) {
        SCOPED_TRACE(spelling);
        const TSetParse parse = ParseSoundSet(text, spelling);
        ASSERT_TRUE(parse.Problems.empty());
        const TSetPlan plan = PlanSoundSet(parse.Set);
        ASSERT_TRUE(plan.Problems.empty());
        EXPECT_EQ(FindSetWork(plan).UpToDate, 2u);
    }
}

} // namespace
