#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <limits>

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

    TSetBuildOutcome Build(const std::atomic<bool>* cancel, std::vector<std::size_t>* done = nullptr) const {
        TSetBuildHooks hooks;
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

// Each sound's figures are measured as it is converted and kept in the
// record: a build that finds everything up to date gives the same figures
// without converting anything.
TEST(SetBuildTest, QualityFiguresAreKeptForUpToDateSounds) {
    const TPlannedSet planned;
    const TSetBuildOutcome first = planned.Build(nullptr);
    ASSERT_EQ(first.Quality.size(), 2u);
    for (const auto& quality : first.Quality) {
        ASSERT_TRUE(quality);
        EXPECT_GT(quality->SnrDb, 0.0);
        EXPECT_LE(quality->WorstSegmentSnrDb, quality->SnrDb + 1e-9);
    }
    const TSetBuildOutcome again = planned.Build(nullptr);
    EXPECT_EQ(again.Converted, 0u);
    EXPECT_EQ(again.Quality, first.Quality);
    EXPECT_EQ(SoundQualityLine("HELLO", {24.1, 18.2, std::numeric_limits<double>::infinity()}),
              "HELLO: SNR 24.10 dB, worst 20 ms 18.20 dB, A-weighted inf dB");
}

// A set of sounds of these sample counts in fixed-size banks, planned in a fresh folder.
struct TBankedSet {
    TTempDir Dir;
    TSoundSet Set;
    TSetPlan Plan;

    TBankedSet(const std::vector<std::size_t>& samples, std::uint64_t bankSize) {
        std::string text = "[set]\noutput-dir = \"out\"\nbank = \"rom/bank.bin\"\nalign = 2\n"
                           "[defaults]\nno-listing = true\n";
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const std::string name = "s" + std::to_string(i) + ".wav";
            std::vector<std::uint8_t> bytes(samples[i]);
            for (std::size_t k = 0; k < bytes.size(); ++k)
                bytes[k] = static_cast<std::uint8_t>(128 + (k * (i + 3)) % 60);
            WriteBytes(Dir.File(name), MakeWave8(1, 8000, bytes));
            text += "[[sound]]\nsource = \"" + name + "\"\nname = \"S" + std::to_string(i) + "\"\n";
        }
        const TSetParse parse = ParseSoundSet(text, Dir.File("set.toml"));
        EXPECT_TRUE(parse.Problems.empty());
        Set = parse.Set;
        Set.BankSize = bankSize;
        Plan = PlanSoundSet(Set);
        EXPECT_TRUE(Plan.Problems.empty());
    }
    TSetBuildOutcome Build() const { return BuildSoundSet(Set, Plan, FindSetWork(Plan), 2, nullptr, {}); }
};

// Every sound lies whole in one bank, the image is every bank padded to its
// size, each bank's own file is its slice, and bank.h gives the places; the
// packing needs no more banks than the order does.
TEST(SetBuildTest, FixedSizeBanksHoldEverySoundWhole) {
    for (const TBankPlacement placement : {TBankPlacement::Order, TBankPlacement::Pack}) {
        TBankedSet banked({1500, 700, 1500, 300, 900, 1200}, 1024);
        banked.Set.Placement = placement;
        banked.Set.BankFileEach = true;
        const TSetBuildOutcome outcome = banked.Build();
        ASSERT_TRUE(outcome.Succeeded()) << (outcome.Bank.Failures.empty() ? "" : outcome.Bank.Failures[0]);
        const TBankOutcome& bank = outcome.Bank;
        ASSERT_GT(bank.Geometry.Count, 1u);
        const std::vector<std::uint8_t> image = ReadBytes(banked.Set.BankPath);
        ASSERT_EQ(image.size(), 1024 * bank.Geometry.Count);
        const std::string header = ReadText(banked.Plan.HeaderPath);
        for (std::size_t i = 0; i < bank.Entries.size(); ++i) {
            const TBankEntry& entry = bank.Entries[i];
            SCOPED_TRACE(entry.Name);
            EXPECT_LE(entry.Offset + entry.Length, 1024u);
            EXPECT_EQ(entry.Start, entry.Bank * 1024 + entry.Offset);
            EXPECT_EQ(entry.Offset % 2, 0u);
            const std::vector<std::uint8_t> binary = ReadBytes(banked.Plan.Sounds[i].Job.BinaryPath());
            ASSERT_EQ(binary.size(), entry.Length);
            EXPECT_TRUE(std::equal(binary.begin(), binary.end(), image.begin() + std::ptrdiff_t(entry.Start)));
            EXPECT_NE(header.find("#define " + entry.Name + "_BANK " + std::to_string(entry.Bank) + "u\n"),
                      std::string::npos);
        }
        for (std::size_t b = 0; b < bank.Geometry.Count; ++b) {
            const std::vector<std::uint8_t> own = ReadBytes(EachBankPath(banked.Set.BankPath, b));
            EXPECT_TRUE(std::equal(own.begin(), own.end(), image.begin() + std::ptrdiff_t(b * 1024),
                                   image.begin() + std::ptrdiff_t((b + 1) * 1024)));
        }
        EXPECT_NE(header.find("#define BANK_COUNT " + std::to_string(bank.Geometry.Count) + "u\n"), std::string::npos);
        const std::string summary = SetBuildSummary(banked.Set, outcome);
        EXPECT_NE(summary.find(std::to_string(bank.Geometry.Count) + " banks of 1024 B, " +
                               std::to_string(1024 - bank.BankUse.back()) + " B free in the last"),
                  std::string::npos)
            << summary;
    }
    EXPECT_EQ(EachBankPath("rom/bank.bin", 3), "rom/bank_3.bin");
    EXPECT_EQ(EachBankPath("rom.d/bank", 0), "rom.d/bank_0");
}

// A sound longer than a bank, or more banks than allowed: the build fails
// naming the sounds and writes no bank.
TEST(SetBuildTest, FixedSizeBanksRefuseWhatDoesNotFit) {
    {
        TBankedSet banked({500, 3000, 400}, 1024);
        const TSetBuildOutcome outcome = banked.Build();
        EXPECT_FALSE(outcome.Succeeded());
        ASSERT_EQ(outcome.Bank.Failures.size(), 1u);
        EXPECT_NE(outcome.Bank.Failures[0].find("S1 is "), std::string::npos) << outcome.Bank.Failures[0];
        EXPECT_NE(outcome.Bank.Failures[0].find("longer than a bank of 1024 bytes"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(banked.Set.BankPath));
    }
    {
        TBankedSet banked({1500, 1500, 1500}, 1024); // a bank each
        banked.Set.BankCount = 2;
        const TSetBuildOutcome outcome = banked.Build();
        EXPECT_FALSE(outcome.Succeeded());
        ASSERT_EQ(outcome.Bank.Failures.size(), 1u);
        const std::string& failure = outcome.Bank.Failures[0];
        EXPECT_NE(failure.find("needs 3 banks of 1024 bytes, 2 allowed; "), std::string::npos) << failure;
        EXPECT_NE(failure.find("do not fit: S2"), std::string::npos) << failure;
        EXPECT_FALSE(std::filesystem::exists(banked.Set.BankPath));
    }
}

} // namespace
