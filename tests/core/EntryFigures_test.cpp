#include <gtest/gtest.h>

#include <cmath>

#include "core/conversion/ConvertFile.h"
#include "core/run/EntryFigures.h"
#include "core/conversion/OutputNaming.h"
#include "support/TestFiles.h"
#include "support/WaveFixtures.h"

namespace {

std::vector<std::int16_t> Tone(std::size_t n) {
    std::vector<std::int16_t> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<std::int16_t>(18000 * std::sin(i * 0.05));
    return s;
}

// A file whose width the coder does not read: no size without the
// preparation; with it (mono, at rateHz, 0 keeping the rate), the prepared
// sound's PCM size.
std::optional<std::uint64_t> PreparedPcmBytes(const TEntryFigures& figures, std::uint32_t rateHz) {
    TConversionSettings settings;
    settings.Format = TOutputFormat::Pcm;
    EXPECT_FALSE(EstimateBinarySize(figures, settings).has_value());
    settings.Preparation.Enabled = true;
    settings.Preparation.Mono = true;
    settings.Preparation.RateHz = rateHz;
    const std::optional<TSizeEstimate> estimate = EstimateBinarySize(figures, settings);
    return estimate ? std::optional(estimate->Bytes) : std::nullopt;
}

} // namespace

// The size told before a run against what a run writes: exact for PCM, an
// upper bound that holds for ADPCM in every mode.
TEST(EntryFigures, SizeBeforeARunMatchesTheRun) {
    TTempDir dir;
    WriteBytes(dir.File("t.wav"), MakeWave16(1, 8000, Tone(4001)));
    const TEntryFigures figures = ReadEntryFigures(dir.File("t.wav"));
    EXPECT_EQ(figures.Samples, 4001u);
    EXPECT_EQ(FormatDuration(figures), "0.50 s");
    EXPECT_EQ(figures.FormatText, "16-bit mono 8000 Hz");
    for (TOutputFormat format : {TOutputFormat::Adpcm, TOutputFormat::Pcm})
        for (int resolution : {8, 9})
            for (TCodingMode mode : {TCodingMode::Fast, TCodingMode::Normal, TCodingMode::Best}) {
                SCOPED_TRACE(std::string(FormatWord(format)) + "/" + std::to_string(resolution) + "/" + ModeWord(mode));
                TConversionSettings settings;
                settings.Format = format;
                settings.Resolution = ResolutionOfBits(resolution);
                settings.Mode = mode;
                const std::optional<TSizeEstimate> estimate = EstimateBinarySize(figures, settings);
                ASSERT_TRUE(estimate.has_value());
                const TConversionResult run = CodeInMemory(PlanJob(settings, dir.File("t.wav")));
                ASSERT_FALSE(run.Failed());
                EXPECT_EQ(estimate->AtMost, format == TOutputFormat::Adpcm);
                if (estimate->AtMost)
                    EXPECT_LE(run.BinarySize, estimate->Bytes);
                else
                    EXPECT_EQ(run.BinarySize, estimate->Bytes);
            }
}

// A width only the preparation reads still has its duration; its size is
// told only when the preparation is on, for the prepared sound.
TEST(EntryFigures, FloatWaveHasADurationAndASizeOnceItIsPrepared) {
    TTempDir dir;
    const TBytes data(4 * 16000, 0); // one second of 32-bit float stereo at 8000 Hz
    WriteBytes(dir.File("f.wav"), RiffWave({Chunk("fmt ", FmtBody(3, 2, 8000, 32)), Chunk("data", data)}));
    const TEntryFigures figures = ReadEntryFigures(dir.File("f.wav"));
    ASSERT_TRUE(figures.Readable);
    EXPECT_EQ(FormatDuration(figures), "1.00 s");
    EXPECT_EQ(PreparedPcmBytes(figures, 4000), 4000u + 3u); // start byte, samples, end mark
}

// A file only the sound-file library reads (an AIFF, written here by hand:
// one second of 16-bit stereo at 8000 Hz) has its figures from the library;
// its size is told only once it is to be prepared.
TEST(EntryFigures, AFileOnlyThePreparationReadsHasItsFiguresFromItsHeader) {
    const auto be16 = [](std::uint16_t v) { return TBytes{std::uint8_t(v >> 8), std::uint8_t(v)}; };
    const auto be32 = [&](std::uint32_t v) { return Concat({be16(std::uint16_t(v >> 16)), be16(std::uint16_t(v))}); };
    const auto chunk = [&](const std::string& id, const TBytes& body) {
        return Concat({TBytes(id.begin(), id.end()), be32(static_cast<std::uint32_t>(body.size())), body});
    };
    // 8000 as an 80-bit extended float: 2^12 * 1.953125.
    const TBytes rate{0x40, 0x0B, 0xFA, 0, 0, 0, 0, 0, 0, 0};
    const TBytes comm = Concat({be16(2), be32(8000), be16(16), rate});
    const TBytes ssnd = Concat({be32(0), be32(0), TBytes(4 * 8000, 0)});
    const TBytes body = Concat({TBytes{'A', 'I', 'F', 'F'}, chunk("COMM", comm), chunk("SSND", ssnd)});
    TTempDir dir;
    WriteBytes(dir.File("s.aiff"), chunk("FORM", body));

    const TEntryFigures figures = ReadEntryFigures(dir.File("s.aiff"));
    ASSERT_TRUE(figures.Readable);
    EXPECT_EQ(figures.Channels, 2);
    EXPECT_EQ(figures.SampleRate, 8000u);
    EXPECT_EQ(figures.FormatText, "AIFF stereo 8000 Hz");
    EXPECT_EQ(FormatDuration(figures), "1.00 s");
    EXPECT_EQ(PreparedPcmBytes(figures, 0), 8000u + 3u);
}
