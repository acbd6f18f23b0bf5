/*
 * Checks the block-by-block listening code against results worked out from whole buffers. The
 * builder tests feed a signal in pieces and recompute each summary entry from the raw samples. The
 * pump tests plan a job for t.wav, run the pump and compare its lanes, summaries and figures with
 * what CodeInMemory gives or with values worked out in the test. A source lane from one run is
 * handed to the next to show that it is not read again. t.wav has to exist when the pump runs, not
 * when the job is planned.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/conversion/ConvertFile.h"
#include "core/conversion/JobPlan.h"
#include "core/listening/ListeningPump.h"
#include "support/TestFiles.h"

namespace {

// The sum stays between -26000 and 27800, so the cast to 16 bits cannot overflow. Stereo tests ask
// for twice the frames and take neighbouring values as left and right.
std::vector<std::int16_t> Tone(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::int16_t>(20000 * std::sin(i * 0.07) + 6000 * std::sin(i * 0.9) + (i % 7) * 300);
    return s;
}

// Straight from the definition: level k's entry j covers frames
// [j * size, (j + 1) * size) of every channel, size = finest * 4^k.
void ExpectSummaryOf(const TWaveSummary& got, const std::vector<std::int32_t>& samples, std::size_t channels,
                     std::size_t finest) {
    const std::size_t frames = samples.size() / channels;
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(got.Frames, frames);
    ASSERT_EQ(got.FinestBlock, finest);
    std::size_t size = finest;
    for (std::size_t level = 0; level < got.Levels.size(); ++level, size *= TWaveSummary::kLevelFactor) {
        // Rounded up, so a short last block has an entry too: 5003 frames in blocks of 32 make 157
        // entries, then 40, 10, 3 and 1 as the block grows fourfold.
        ASSERT_EQ(got.Levels[level].size(), (frames + size - 1) / size) << "level " << level;
        for (std::size_t j = 0; j < got.Levels[level].size(); ++j) {
            TMinMax want;
            // The index counts interleaved samples, hence the factor on both bounds; min ends the
            // last block with the signal.
            for (std::size_t i = j * size * channels; i < std::min(frames, (j + 1) * size) * channels; ++i)
                want.Add({samples[i], samples[i]});
            ASSERT_EQ(got.Levels[level][j].Min, want.Min) << "level " << level << " entry " << j;
            ASSERT_EQ(got.Levels[level][j].Max, want.Max) << "level " << level << " entry " << j;
        }
    }
    // The coarsest level has to come down to a single entry over everything; a signal without
    // frames has none.
    EXPECT_EQ(got.Levels.empty() ? 0u : got.Levels.back().size(), frames > 0 ? 1u : 0u);
}

// Read fills the span it is given, so the vector gets its full size first.
std::vector<std::int32_t> ReadAll(const TSampleStore& store) {
    std::vector<std::int32_t> all(store.Count());
    store.Read(0, all);
    return all;
}

TEST(WaveSummaryBuilderTest, BlocksOfAnySizeGiveTheWholeSignalsSummary) {
    const std::vector<std::int16_t> tone = Tone(2 * 5003); // an odd tail after the last whole block
    const std::vector<std::int32_t> samples(tone.begin(), tone.end());
    // Pieces of 1 and 7 samples split stereo frames between calls, 64 is exactly one finest block
    // of 32 frames, and 1000 ends inside a block.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}, samples.size()}) {
        SCOPED_TRACE(piece);
        TWaveSummaryBuilder builder(2, samples.size() / 2);
        for (std::size_t at = 0; at < samples.size(); at += piece) {
            builder.Add(std::span(samples).subspan(at, std::min(piece, samples.size() - at)));
            // What is there so far is summarised as a signal of that length.
            if (at == 3 * piece)
                ExpectSummaryOf(builder.Summary(),
                                std::vector<std::int32_t>(samples.begin(), samples.begin() + (at + piece) / 2 * 2), 2,
                                32);
        }
        // Except for the piece that is the whole signal, the builder has already been asked once,
        // after four pieces, so this also shows that a summary taken midway does not disturb what
        // is added later.
        ExpectSummaryOf(builder.Summary(), samples, 2, 32);
    }
    // The one-call form has to agree for both sample widths.
    ExpectSummaryOf(BuildWaveSummary(std::span<const std::int32_t>(samples), 2), samples, 2, 32);
    ExpectSummaryOf(BuildWaveSummary(std::span<const std::int16_t>(tone), 2), samples, 2, 32);
}

TEST(WaveSummaryBuilderTest, ALongSignalGetsCoarserFinestBlocks) {
    // An hour of 44.1 kHz: the finest level stays within its bound.
    const std::size_t hour = 3600u * 44100u;
    // The block size follows from the announced length alone, here 158,760,000 frames, so no
    // samples are needed to check it.
    TWaveSummaryBuilder builder(2, hour);
    EXPECT_GT(builder.FinestBlock(), TWaveSummary::kFinestBlock);
    EXPECT_LE(hour / builder.FinestBlock(), TWaveSummary::kMaxFinestEntries);
    EXPECT_EQ(TWaveSummaryBuilder(2, 44100).FinestBlock(), TWaveSummary::kFinestBlock);
    // And is still exact.
    const std::vector<std::int16_t> tone = Tone(3 * 4096 + 5);
    const std::vector<std::int32_t> samples(tone.begin(), tone.end());
    // Blocks of 32 would give four times the permitted entries for this length, so the finest
    // block becomes 128. Only 12293 frames are then added: the announced length sets the block
    // size, the added samples set the frame count.
    TWaveSummaryBuilder coarse(1, TWaveSummary::kMaxFinestEntries * 4 * 32);
    coarse.Add(samples);
    ExpectSummaryOf(coarse.Summary(), samples, 1, 128);
}

struct PumpFixture : ::testing::Test {
    TTempDir dir;
    TConversionSettings settings;

    // The choices stay in the shared settings, so each call has to set all three. The resolution
    // is given in bits, 8 or 9.
    TConversionJob Job(TOutputFormat format, TCodingMode mode, int resolution) {
        settings.Format = format;
        settings.Mode = mode;
        settings.Resolution = ResolutionOfBits(resolution);
        return PlanJob(settings, dir.File("t.wav"));
    }
};

// What the pump makes a block at a time is what coding in memory with every
// sample kept gives: the lanes, their summaries and the figures.
TEST_F(PumpFixture, LanesAndFiguresEqualThoseOfTheWholeBuffers) {
    // 70001 frames leave a last finest block of only 17 frames, so the uneven end is covered in
    // each mode.
    WriteBytes(dir.File("t.wav"), MakeWave16(2, 8000, Tone(2 * 70001)));
    const struct {
        TOutputFormat Format;
        TCodingMode Mode;
        int Resolution;
    } cases[] = {{TOutputFormat::Adpcm, TCodingMode::Normal, 8},
                 {TOutputFormat::Adpcm, TCodingMode::Fast, 9},
                 {TOutputFormat::Adpcm, TCodingMode::Best, 8},
                 {TOutputFormat::Pcm, TCodingMode::Normal, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Resolution) + " bits, mode " + std::to_string(static_cast<int>(c.Mode)));
        const TConversionJob job = Job(c.Format, c.Mode, c.Resolution);
        const TConversionResult whole = CodeInMemory(job);
        ASSERT_FALSE(whole.Failed());
        std::vector<std::size_t> grown;
        TListeningPumpHooks hooks;
        // Keeps the frame count at each call. The counts may repeat but not fall, and the last has
        // to be the whole source.
        hooks.SourceGrew = [&](const TListeningLane& lane) { grown.push_back(lane.Summary.Frames); };
        const TListeningOutcome outcome = RunListeningPump(job, nullptr, hooks);
        ASSERT_FALSE(outcome.Cancelled);
        ASSERT_FALSE(outcome.Failure);
        ASSERT_TRUE(outcome.Source);
        ASSERT_FALSE(grown.empty());
        EXPECT_TRUE(std::is_sorted(grown.begin(), grown.end()));
        EXPECT_EQ(grown.back(), 70001u);

        const TListeningLane& source = *outcome.Source;
        EXPECT_EQ(source.Channels, 2);
        EXPECT_EQ(source.SampleRate, 8000);
        EXPECT_TRUE(source.Complete());
        EXPECT_EQ(ReadAll(*source.Samples), whole.WorkSamples);
        ExpectSummaryOf(source.Summary, whole.WorkSamples, 2, 32);

        // The coder's output may run past the end of the source, so it is cut to the source's
        // length before the two are compared sample by sample.
        const std::vector<std::int32_t> played(whole.PlayedSamples.begin(),
                                               whole.PlayedSamples.begin() + whole.WorkSamples.size());
        EXPECT_EQ(ReadAll(*outcome.Chip.Samples), played);
        EXPECT_EQ(outcome.Chip.TotalFrames, 70001u);
        ExpectSummaryOf(outcome.Chip.Summary, played, 2, 32);
        std::vector<std::int32_t> difference(played.size());
        // Played minus source, in that order: swapping them would exchange and negate each block's
        // minimum and maximum.
        for (std::size_t i = 0; i < played.size(); ++i) difference[i] = played[i] - whole.WorkSamples[i];
        ExpectSummaryOf(outcome.Difference, difference, 2, 32);

        const TSignalStats want = CompareSignals(whole.WorkSamples, played);
        EXPECT_EQ(outcome.Stats.Count, want.Count);
        EXPECT_EQ(outcome.Stats.PeakError, want.PeakError);
        // The means are floating-point sums, so they are compared within a few units in the last
        // place; the counts and the peak have to match exactly.
        EXPECT_DOUBLE_EQ(outcome.Stats.MeanError, want.MeanError);
        EXPECT_DOUBLE_EQ(outcome.Stats.SignalToNoiseDb, want.SignalToNoiseDb);
        EXPECT_EQ(outcome.BinarySize, whole.BinarySize);

        // No lane is held in memory: each is read back from its scratch file,
        // exactly, also across the windows a close-up view reads.
        EXPECT_TRUE(source.Samples->OnDisk());
        EXPECT_TRUE(outcome.Chip.Samples->OnDisk());
        const TRawScan chipScan = StoreRawScan(outcome.Chip.Samples, 2);
        const TRawScan differenceScan = StoreDifferenceScan(source.Samples, outcome.Chip.Samples, 2);
        // Frame ranges without their end: a single frame, one off the block grid, one across
        // 32768, a long one and the last two frames.
        for (const auto& [first, last] : {std::pair<std::size_t, std::size_t>{0, 1}, {5, 37}, {32760, 32780},
                                          {40000, 70001}, {69999, 70001}}) {
            TMinMax chipWant, differenceWant;
            // Frames become interleaved samples, so frames 5 to 37 cover samples 10 up to, but not
            // including, 74.
            for (std::size_t i = first * 2; i < last * 2; ++i) {
                chipWant.Add({played[i], played[i]});
                differenceWant.Add({difference[i], difference[i]});
            }
            const TMinMax chipGot = chipScan(first, last);
            const TMinMax differenceGot = differenceScan(first, last);
            EXPECT_EQ(chipGot.Min, chipWant.Min) << first;
            EXPECT_EQ(chipGot.Max, chipWant.Max) << first;
            EXPECT_EQ(differenceGot.Min, differenceWant.Min) << first;
            EXPECT_EQ(differenceGot.Max, differenceWant.Max) << first;
        }

        // Another mode over the same source takes the lane already read.
        grown.clear();
        // The given lane belongs to outcome, which has to stay alive during this run. Since the
        // caller already has it, the new outcome carries no source and the hook stays silent.
        const TListeningOutcome again = RunListeningPump(job, &source, hooks);
        EXPECT_TRUE(grown.empty());
        EXPECT_FALSE(again.Source);
        EXPECT_EQ(ReadAll(*again.Chip.Samples), played);
        EXPECT_EQ(again.Stats.PeakError, want.PeakError);
    }
}

// A prepared file is shown as read while it is prepared, then the prepared
// sound replaces it, once and complete; only that is the lane the chip is
// compared with.
TEST_F(PumpFixture, APreparedFileIsShownAsReadUntilItsPreparedSoundIsMade) {
    const std::vector<std::int16_t> tone = Tone(2 * 70001);
    WriteBytes(dir.File("t.wav"), MakeWave16(2, 8000, tone));
    TConversionJob job = Job(TOutputFormat::Adpcm, TCodingMode::Normal, 9);
    job.Prepare.Enabled = true;
    job.Prepare.Mono = true;
    job.Prepare.RateHz = 16000;
    job.Prepare.NormalizeDbfs = -1;
    std::vector<TListeningLane> shown;
    TListeningPumpHooks hooks;
    // Copies each lane, so the stages can be looked at after the run.
    hooks.SourceGrew = [&](const TListeningLane& lane) { shown.push_back(lane); };
    const TListeningOutcome outcome = RunListeningPump(job, nullptr, hooks);
    ASSERT_FALSE(outcome.Failure);
    ASSERT_TRUE(outcome.Source);
    EXPECT_FALSE(outcome.Source->AsRead);
    EXPECT_EQ(outcome.Source->SampleRate, 16000);

    const auto firstPrepared = std::find_if(shown.begin(), shown.end(), [](const auto& l) { return !l.AsRead; });
    // These two checks have to come first: the code below steps back from firstPrepared and also
    // dereferences it.
    ASSERT_NE(firstPrepared, shown.begin()); // something to see before the preparation ends
    ASSERT_NE(firstPrepared, shown.end());
    EXPECT_TRUE(std::all_of(firstPrepared, shown.end(), [](const auto& l) { return !l.AsRead && l.Complete(); }));
    EXPECT_EQ(firstPrepared->Samples, outcome.Source->Samples);
    const TListeningLane& asRead = *std::prev(firstPrepared);
    // The lane as read is already mixed to mono but keeps its own rate and frame count; resampling
    // shows only in the prepared lane.
    EXPECT_EQ(asRead.Channels, 1);
    EXPECT_EQ(asRead.SampleRate, 8000);
    EXPECT_EQ(asRead.TotalFrames, 70001u);
    EXPECT_TRUE(asRead.Complete());
    std::vector<std::int32_t> mixed(70001);
    // Each pair is averaged and a half rounds away from zero: 3 and 4 give 4, -3 and -4 give -4.
    for (std::size_t f = 0; f < mixed.size(); ++f)
        mixed[f] = static_cast<std::int32_t>(std::lround((tone[2 * f] + tone[2 * f + 1]) / 2.0));
    EXPECT_EQ(ReadAll(*asRead.Samples), mixed);
    ExpectSummaryOf(asRead.Summary, mixed, 1, 32);

    // Coded again over the prepared lane already made: nothing is shown.
    shown.clear();
    const TListeningOutcome again = RunListeningPump(job, &*outcome.Source, hooks);
    EXPECT_TRUE(shown.empty());
    // The job still asks for preparation, so equal output shows that it is not applied a second
    // time to a prepared lane.
    EXPECT_EQ(ReadAll(*again.Chip.Samples), ReadAll(*outcome.Chip.Samples));
}

TEST_F(PumpFixture, FailuresAndCancelAreTold) {
    // Planning succeeds although t.wav is not there yet; the first run is the one that fails.
    TConversionJob job = Job(TOutputFormat::Adpcm, TCodingMode::Normal, 8);
    const TListeningOutcome missing = RunListeningPump(job, nullptr, {});
    ASSERT_TRUE(missing.Failure);
    EXPECT_FALSE(missing.Cancelled);

    WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, Tone(5000)));
    // The flag is set before the run starts, so the result does not depend on timing. The job
    // holds only its address, so it has to outlive the run.
    std::atomic<bool> cancel{true};
    job.Cancel = &cancel;
    const TListeningOutcome cancelled = RunListeningPump(job, nullptr, {});
    EXPECT_TRUE(cancelled.Cancelled);
    // A cancelled run is told apart from a failed one: just one of the two is set.
    EXPECT_FALSE(cancelled.Failure);
}

} // namespace
