/*
 * Runs whole conversions of generated mono waves in a temporary folder and checks the results, the
 * files left behind and the measured figures. A test writes its source, adjusts the fixture's
 * settings, plans a job from them, and then either codes it in memory or converts it to files.
 * In-memory results serve as the reference for written ones, and whole-signal statistics for those
 * gathered block by block. Cancelling is driven from the job's own progress callback, so a stop
 * lands at a chosen percentage without a second thread in the test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "base/Paths.h"
#include "core/conversion/ConvertFile.h"
#include "core/conversion/JobPlan.h"
#include "support/TestFiles.h"
#include "writers/CArray.h"

namespace {

// The two amplitudes add up to 26000 at most, so the sum fits 16 bits without clipping.
std::vector<std::int16_t> Tone(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(20000 * std::sin(i * 0.07) + 6000 * std::sin(i * 0.9));
    return s;
}

// Each test gets a fresh folder and default settings. Within a test the settings are shared: Job
// overwrites only the mode and resolution, so a format, C array or preparation choice made earlier
// stays in force for later jobs.
struct JobFixture : ::testing::Test {
    TTempDir dir;
    TConversionSettings settings;

    TConversionJob Job(const std::string& name, TCodingMode mode, int resolution = 8) {
        settings.Mode = mode;
        settings.Resolution = ResolutionOfBits(resolution);
        return PlanJob(settings, dir.File(name));
    }
    // Needs both signals in the result and the played one at least as long as the work one, since
    // one index walks both. A result without samples would give 0 and look like a perfect match.
    double SquaredError(const TConversionResult& r) const {
        double sum = 0;
        for (std::size_t i = 0; i < r.WorkSamples.size(); ++i) {
            const double d = r.WorkSamples[i] - r.PlayedSamples[i];
            sum += d * d;
        }
        return sum;
    }
};

TEST_F(JobFixture, InMemoryGivesWhatAConversionWritesAndWritesNothing) {
    WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, Tone(2000)));
    for (int resolution : {8, 9}) {
        SCOPED_TRACE(resolution);
        // Listed anew in each round, because the 8-bit round's ConvertFile has already left its
        // output in the folder when the 9-bit round starts.
        const std::vector<std::string> before = dir.List();
        const TConversionResult memory = CodeInMemory(Job("t.wav", TCodingMode::Normal, resolution));
        EXPECT_EQ(dir.List(), before);
        TConversionJob job = Job("t.wav", TCodingMode::Normal, resolution);
        job.KeepSamples = true;
        const TConversionResult written = ConvertFile(job);
        ASSERT_FALSE(written.Failed());
        EXPECT_EQ(memory.BinarySize, ReadBytes(job.BinaryPath()).size());
        EXPECT_EQ(memory.PlayedSamples, written.PlayedSamples);
        EXPECT_EQ(memory.WorkSamples.size(), 2000u);
        EXPECT_EQ(memory.SampleRate, 8000u);
        EXPECT_EQ(memory.Channels, 1);
    }
}

// The optimal stream's error over the file is never above a greedy one's.
TEST_F(JobFixture, BestModeIsNamedWithBAndIsClosestToTheSource) {
    WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, Tone(3000)));
    for (int resolution : {8, 9}) {
        SCOPED_TRACE(resolution);
        TConversionJob best = Job("t.wav", TCodingMode::Best, resolution);
        EXPECT_EQ(best.Mode, TCodingMode::Best);
        EXPECT_EQ(FileNamePart(best.BinaryPath()), "t_" + std::to_string(resolution) + "B.adp");
        // The samples must be kept for SquaredError; with none, the error would be 0 and the
        // comparison below would pass without testing anything.
        best.KeepSamples = true;
        const TConversionResult b = ConvertFile(best);
        ASSERT_FALSE(b.Failed());
        for (TCodingMode mode : {TCodingMode::Fast, TCodingMode::Normal}) {
            const TConversionResult greedy = CodeInMemory(Job("t.wav", mode, resolution));
            EXPECT_LE(SquaredError(b), SquaredError(greedy));
        }
    }
}

TEST_F(JobFixture, CHeaderHoldsTheBinaryBesideTheListing) {
    WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, Tone(500)));
    settings.CArrayEnabled = true;
    for (TOutputFormat format : {TOutputFormat::Adpcm, TOutputFormat::Pcm}) {
        settings.Format = format;
        const TConversionJob job = Job("t.wav", TCodingMode::Normal);
        ASSERT_TRUE(job.Writes(TOutputKind::CArray));
        const TConversionResult r = ConvertFile(job);
        ASSERT_FALSE(r.Failed());
        ASSERT_NE(r.Output(TOutputKind::CArray), nullptr);
        const std::string stem = format == TOutputFormat::Pcm ? "t_8P" : "t_8N";
        EXPECT_EQ(job.PathOf(TOutputKind::CArray), dir.File(stem + ".h"));
        // The header is compared with one formatted from the binary actually on disk, so the two
        // outputs of a job cannot drift apart. The file name is passed in too, as it is part of
        // what FormatCArray is given.
        EXPECT_EQ(ReadText(job.PathOf(TOutputKind::CArray)), FormatCArray(ReadBytes(job.BinaryPath()), stem + ".h"));
    }
    // Without a listing there is no header either (a 9-bit PCM file is a wave).
    EXPECT_FALSE(Job("t.wav", TCodingMode::Normal, 9).Writes(TOutputKind::CArray));
}

TEST_F(JobFixture, CancelledJobWritesNothingAndKeepsTheEarlierFile) {
    WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, Tone(5000)));
    // This is the name the 8-bit Best job would write to, so that round checks that an existing
    // output survives a cancel; the Normal job's t_8N.adp does not exist and must not appear.
    WriteBytes(dir.File("t_8B.adp"), {1, 2, 3});
    for (TCodingMode mode : {TCodingMode::Normal, TCodingMode::Best}) {
        TConversionJob job = Job("t.wav", mode);
        // Declared inside the loop so that the second mode starts with the flag down. It must
        // outlive ConvertFile, as the job holds only its address.
        std::atomic<bool> cancel{false};
        job.Cancel = &cancel;
        // Stopped part way, from the progress report as a window's Stop would.
        job.Progress = [&](int percent) {
            if (percent >= 10) cancel = true;
        };
        const TConversionResult r = ConvertFile(job);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_TRUE(r.Written.empty());
        EXPECT_FALSE(r.Failed());
    }
    // The exact listing also rules out any leftover partial or temporary file; the bytes are
    // compared next because a name alone would not show an overwrite.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"t.wav", "t_8B.adp"}));
    EXPECT_EQ(ReadBytes(dir.File("t_8B.adp")), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A long preparation stops at the next block once the flag is set, in the
// gathering or in a pass over the gathered sound, and nothing is written;
// its share of the gauge comes before the coding's.
TEST_F(JobFixture, CancelledPreparationWritesNothing) {
    WriteBytes(dir.File("long.wav"), MakeWave16(1, 8000, Tone(600000))); // several blocks
    settings.Preparation.Enabled = true;
    settings.Preparation.RemoveDc = true; // gathering 0..25, the DC pass 25..37, writing 37..50
    // 0 stops at the first report, during gathering; 28 lies past the gathering's 25 and short of
    // 37, so it stops within the DC pass.
    for (const int stopAt : {0, 28}) {
        SCOPED_TRACE(stopAt);
        TConversionJob job = Job("long.wav", TCodingMode::Normal);
        std::atomic<bool> cancel{false};
        job.Cancel = &cancel;
        std::vector<int> seen;
        job.Progress = [&](int percent) {
            // No report may follow the one that raised the flag, so the last percentage seen is
            // the one that stopped the job. It has to stay below 50, where the preparation's share
            // ends.
            EXPECT_FALSE(cancel) << "reported after the stop";
            seen.push_back(percent);
            if (percent >= stopAt) cancel = true;
        };
        const TConversionResult r = ConvertFile(job);
        EXPECT_TRUE(r.Cancelled);
        EXPECT_FALSE(r.Failed());
        EXPECT_TRUE(r.Written.empty());
        ASSERT_FALSE(seen.empty());
        EXPECT_LT(seen.back(), 50);
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
    EXPECT_EQ(dir.List(), std::vector<std::string>{"long.wav"});
}

} // namespace

// The figures measured while a file is coded block by block are those of the
// whole work and played signals, for every coder, across block boundaries.
TEST_F(JobFixture, MeasuredFiguresMatchTheWholeSignals) {
    std::vector<std::int16_t> slow(140000); // more than two blocks
    for (std::size_t i = 0; i < slow.size(); ++i)
        slow[i] = static_cast<std::int16_t>(20000 * std::sin(i * 0.013) + 300 * std::sin(i * 0.5));
    WriteBytes(dir.File("long.wav"), MakeWave16(1, 8000, slow));
    struct {
        TOutputFormat Format;
        TCodingMode Mode;
    } const cases[] = {
        {TOutputFormat::Adpcm, TCodingMode::Fast}, {TOutputFormat::Adpcm, TCodingMode::Normal}, {TOutputFormat::Adpcm, TCodingMode::Best}, {TOutputFormat::Pcm, TCodingMode::Normal}};
    for (const auto& c : cases)
        for (int resolution : {8, 9}) {
            SCOPED_TRACE(std::string(FormatWord(c.Format)) + "/" + ModeWord(c.Mode) + "/" + std::to_string(resolution));
            // Set before Job is called, because the plan is made from the settings as they stand
            // at that moment.
            settings.Format = c.Format;
            TConversionJob job = Job("long.wav", c.Mode, resolution);
            job.MeasureError = true;
            const TConversionResult r = CodeInMemory(job);
            ASSERT_FALSE(r.Failed());
            ASSERT_TRUE(r.Stats.has_value());
            ASSERT_EQ(r.WorkSamples.size(), slow.size());
            ASSERT_EQ(r.PlayedSamples.size(), slow.size());
            // The reference is computed in one go over the complete signals, whose lengths were
            // checked just above. Count and peak must agree exactly; the mean and the ratio are
            // compared with EXPECT_DOUBLE_EQ, which allows a few units in the last place for
            // floating-point rounding.
            const TSignalStats whole = CompareSignals(r.WorkSamples, r.PlayedSamples);
            EXPECT_EQ(r.Stats->Count, whole.Count);
            EXPECT_EQ(r.Stats->PeakError, whole.PeakError);
            EXPECT_DOUBLE_EQ(r.Stats->MeanError, whole.MeanError);
            EXPECT_DOUBLE_EQ(r.Stats->SignalToNoiseDb, whole.SignalToNoiseDb);
        }
}
