/*
 * Compares PrepareSoundFile, which works from the file in blocks, with an oracle that reads the
 * sound whole and hands it to PrepareSound. Generated signals are written to a temporary folder,
 * and each table of options runs through both paths, whose wave bytes must agree. The remaining
 * tests cover the failure messages, a coded file cut in half, sounds long enough for scratch
 * files, and the scratch store by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "SoundTools.h"
#include "audio/Prepare.h"
#include "audio/ScratchSource.h"
#include "core/messages/Messages.h"
#include "support/TestFiles.h"
#include "support/WholePrepare.h"

namespace {

constexpr double kPi = std::numbers::pi;

// Frames of 44.1 kHz (200,000 of stereo by default: three reads and a part):
// quiet for the first and last tenth for the trim, a tone, a sweep and more
// tones on a different DC offset per channel.
std::vector<float> Source(std::size_t frames = 200000, std::size_t channels = 2) {
    // Samples are interleaved: frame f, channel c sits at f * channels + c, so in stereo even
    // indexes are the first channel and odd ones the second.
    std::vector<float> out(frames * channels);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / 44100;
        // With 200,000 frames, the first and last 20,000 have an amplitude of 0.0005, about -66
        // dBFS, against -6 dBFS between them. The trim thresholds used below, -30 to -50 dBFS, lie
        // between the two, though the DC offset added to the quiet parts is itself far above them.
        const double envelope = f < frames / 10 || f >= frames - frames / 10 ? 0.0005 : 0.5;
        for (std::size_t c = 0; c < channels; ++c) {
            // The phase is in cycles. The second channel's frequency is the derivative, 50 + 1400
            // t Hz, so it reaches about 6.4 kHz at the end of the default 4.5 s. The third channel
            // is a steady 500 Hz.
            const double phase = c == 0 ? 440 * t : c == 1 ? 50 * t + 700 * t * t : (300 + 100 * c) * t;
            out[f * channels + c] =
                static_cast<float>((c == 0 ? 0.15 : c == 1 ? -0.1 : 0.05) + envelope * std::sin(2 * kPi * phase));
        }
    }
    return out;
}

// Nothing is clamped here, so the samples must lie within -1 to 1. Those of Source do: offset and
// tone together peak at 0.65, which becomes about 21,299.
std::vector<std::uint8_t> Wave16(const std::vector<float>& samples, std::uint16_t channels = 2) {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767));
    return MakeWave16(channels, 44100, out);
}

// A float wave that goes beyond full scale and holds NaN and infinities.
std::vector<std::uint8_t> WaveFloat(std::vector<float> samples) {
    // These indexes count interleaved samples, so they need a stereo sound of more than 70,000
    // frames. Index 50001 is frame 25,000 of the second channel and 70000 is frame 35,000 of the
    // first, both in the loud part, where the trim can't simply drop them.
    samples[50001] = std::numeric_limits<float>::quiet_NaN();
    samples[70000] = std::numeric_limits<float>::infinity();
    samples[140001] = -std::numeric_limits<float>::infinity();
    // Frames 50,000 to 50,049 in both channels. The first channel's tone has its crest there, so
    // 0.65 becomes about 1.95.
    for (std::size_t i = 100000; i < 100100; ++i) samples[i] *= 3;
    std::vector<std::uint8_t> data(samples.size() * 4);
    std::memcpy(data.data(), samples.data(), data.size());
    return MakeWave(2, 44100, 32, data, 3);
}

// Skips the 44-byte header and joins each pair of bytes, low byte first: FE FF gives 65534, which
// the cast turns into -2. The wave must hold at least the header, or the unsigned subtraction
// wraps round to a huge count.
std::vector<std::int16_t> SamplesOf(const std::vector<std::uint8_t>& wave) {
    std::vector<std::int16_t> out((wave.size() - 44) / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(wave[44 + 2 * i] | wave[45 + 2 * i] << 8);
    return out;
}

TPrepareOptions On() {
    TPrepareOptions o;
    o.Enabled = true;
    return o;
}

} // namespace

// Read in blocks and resampled as they come, a file gives the wave that
// reading it whole and preparing that gives: byte for byte. Where the DC is
// removed from a resampled sound, the plain order (before resampling) may
// move a sample by one step of rounding; the oracle's order of the product
// gives the same bytes.
TEST(PrepareFile, BlocksGiveWhatTheWholeSoundGives) {
    TTempDir dir;
    const std::vector<float> source = Source();
    const std::string wave16 = dir.File("source16.wav"), waveFloat = dir.File("sourcefloat.wav");
    WriteBytes(wave16, Wave16(source));
    WriteBytes(waveFloat, WaveFloat(source));

    struct TCase {
        const char* What;
        TPrepareOptions Options;
        int KeptBits;
        // False where DC removal and a rate change are both asked for. The order of those two
        // steps then shows in the rounding, and the plain oracle is matched only to within one
        // step.
        bool Exact;
    };
    // Every case starts as 8 kept bits and an exact match, and the lines below set only what
    // differs.
    std::vector<TCase> cases(8, TCase{"", On(), 8, true});
    cases[0].What = "nothing asked";
    cases[1].What = "mono, 16 kHz, normalised (the usual case)";
    cases[1].Options.Mono = true;
    cases[1].Options.RateHz = 16000;
    cases[1].Options.NormalizeDbfs = -1.0;
    cases[2].What = "stereo up to 48 kHz, gain, trim, dither";
    cases[2].Options.RateHz = 48000;
    cases[2].Options.GainDb = -3.0;
    cases[2].Options.TrimDbfs = -40.0;
    cases[2].Options.Dither = true;
    cases[3].What = "mono, DC, normalised, trimmed, dithered at 9 bits, rate kept";
    cases[3].Options.Mono = true;
    // The rate is kept here, so there is no order of DC removal and resampling to choose, and the
    // bytes must still match exactly.
    cases[3].Options.RemoveDc = true;
    cases[3].Options.NormalizeDbfs = -1.0;
    cases[3].Options.TrimDbfs = -50.0;
    cases[3].Options.Dither = true;
    cases[3].KeptBits = 9;
    cases[4].What = "stereo, DC, rate kept";
    cases[4].Options.RemoveDc = true;
    cases[5].What = "mono, DC, 16 kHz, normalised, trimmed";
    cases[5].Options.Mono = true;
    cases[5].Options.RemoveDc = true;
    cases[5].Options.RateHz = 16000;
    cases[5].Options.NormalizeDbfs = -1.0;
    cases[5].Options.TrimDbfs = -50.0;
    cases[5].KeptBits = 16;
    cases[5].Exact = false;
    cases[6].What = "stereo, DC, 8 kHz";
    cases[6].Options.RemoveDc = true;
    cases[6].Options.RateHz = 8000;
    cases[6].KeptBits = 16;
    cases[6].Exact = false;
    cases[7].What = "mono, 22.05 kHz, trimmed (three reads become one block)";
    cases[7].Options.Mono = true;
    cases[7].Options.RateHz = 22050;
    cases[7].Options.TrimDbfs = -30.0;

    for (const std::string& path : {wave16, waveFloat})
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.What << " from " << path);
            const TSoundFileResult read = ReadSoundFile(path);
            ASSERT_TRUE(read);
            const TPrepareResult whole = PrepareSound(read.Sound, c.Options, c.KeptBits);
            ASSERT_TRUE(whole);
            const TPreparedWave streamed = PrepareSoundFile(path, c.Options, c.KeptBits);
            // The message after the assertion is evaluated only when it fails, so Error is
            // dereferenced only when there is no wave.
            ASSERT_TRUE(streamed) << PrepareFailureMessage(*streamed.Error, "");
            const std::vector<std::uint8_t> expected = PreparedWaveBytes(whole.Sound);
            const std::vector<std::uint8_t> streamedBytes = PreparedBytes(streamed);
            if (c.Exact) {
                EXPECT_EQ(streamedBytes, expected);
                continue;
            }
            // The oracle runs again with the DC removed after the rate change, and against that
            // order the bytes must be identical.
            EXPECT_EQ(streamedBytes,
                      PreparedWaveBytes(PrepareSound(read.Sound, c.Options, c.KeptBits, TDcOrder::AfterRate).Sound));
            // Must stop the test on a mismatch: the comparisons below index both waves by the
            // length of one.
            ASSERT_EQ(streamedBytes.size(), expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 44, streamedBytes.begin()));
            const std::vector<std::int16_t> got = SamplesOf(streamedBytes), want = SamplesOf(expected);
            int worst = 0;
            // The samples are promoted to int before the subtraction, so even 32767 - (-32768) =
            // 65535 doesn't overflow.
            for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
            EXPECT_LE(worst, 1);
        }
}

TEST(PrepareFile, FailuresNameTheFile) {
    TTempDir dir;
    const std::string missing = dir.File("missing.flac"), empty = dir.File("empty.wav"), quiet = dir.File("quiet.wav");
    WriteBytes(empty, MakeWave16(1, 8000, {}));
    // The peak of 3 is about -81 dBFS, while the -60 dBFS threshold set below is about 33 steps,
    // so the trim finds nothing to keep.
    WriteBytes(quiet, MakeWave16(1, 8000, {3, -3, 0, 2}));
    TPrepareOptions trim = On(), contradictory = On();
    trim.TrimDbfs = -60.0;
    trim.RateHz = 16000;
    // Used with the quiet file, which can be read, and without a trim, so the clash of options is
    // the only reason left to fail.
    contradictory.NormalizeDbfs = -1.0;
    contradictory.GainDb = 2.0;
    struct TCase {
        std::string Path;
        TPrepareOptions Options;
        std::string Message;
    };
    std::vector<TCase> cases = {
        {missing, On(), "Can't read \"" + missing + "\": it cannot be opened, or it is a folder."},
        {empty, On(), "Can't read \"" + empty + "\": it holds no samples."},
        {quiet, trim, "Can't prepare \"" + quiet + "\": nothing in it lies above the trim threshold."},
        {quiet, contradictory, "Can't prepare \"" + quiet + "\": normalisation and a fixed gain can't be combined: choose one."},
    };
    // Without the tool only this part is left out; the table of failures below still runs.
    if (HaveTool("flac")) {
        // Cut in half: the decoder fails part-way, after the first blocks;
        // what came before is prepared, with the loss said, both ways alike.
        std::vector<std::int16_t> tone(2 * 150000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(std::lround(9000 * std::sin(static_cast<double>(i) * 0.01)));
        const std::string twin = dir.File("twin.wav"), flac = dir.File("cut.flac");
        WriteBytes(twin, MakeWave16(2, 48000, tone));
        ASSERT_TRUE(RunTool("flac -s -f -o " + Quoted(flac) + " " + Quoted(twin)));
        std::vector<std::uint8_t> bytes = ReadBytes(flac);
        bytes.resize(bytes.size() / 2);
        WriteBytes(flac, bytes);
        const TSoundFileResult read = ReadSoundFile(flac);
        ASSERT_TRUE(read);
        // Makes sure the cut really caused a warning, so that the comparison of warnings below
        // can't pass on two empty lists.
        ASSERT_EQ(read.Warnings.size(), 1u);
        const TPreparedWave r = PrepareSoundFile(flac, trim, 8);
        ASSERT_TRUE(r) << PrepareFailureMessage(*r.Error, "");
        EXPECT_EQ(PreparedWarnings(r, flac), read.Warnings);
        EXPECT_EQ(PreparedBytes(r), PreparedWaveBytes(PrepareSound(read.Sound, trim, 8).Sound));
    }
    for (const TCase& c : cases) {
        const TPreparedWave r = PrepareSoundFile(c.Path, c.Options, 8);
        ASSERT_FALSE(r) << c.Path;
        EXPECT_EQ(PrepareFailureMessage(*r.Error, c.Path), c.Message);
        // A failure hands back no wave at all, not even a partial one.
        EXPECT_FALSE(r.Wave);
    }
}

// Longer than what is held in memory: the gathered sound and the wave go
// through scratch files, and the passes over them cut it into blocks
// anywhere: the trim's edges, the dither's start at the first kept sample,
// the peak, the clipped count and the DC's response all cross block edges.
TEST(PrepareFile, ScratchFilesGiveWhatTheWholeSoundGives) {
    TTempDir dir;
    constexpr std::size_t kFrames = 1100000; // 25 s; 8.8 MB of floats in stereo, a 4.4 MB wave
    struct TCase {
        const char* What;
        std::uint16_t Channels;
        TPrepareOptions Options;
        int KeptBits = 8;
    };
    std::vector<TCase> cases(4, TCase{"", 2, On()});
    cases[0].What = "stereo, DC, normalised, trimmed, dithered at 9 bits, rate kept";
    cases[0].Options.RemoveDc = true;
    cases[0].Options.NormalizeDbfs = -1.0;
    cases[0].Options.TrimDbfs = -50.0;
    cases[0].Options.Dither = true;
    cases[0].KeptBits = 9;
    cases[1].What = "stereo, DC, up to 48 kHz, normalised, trimmed, dithered";
    cases[1].Options.RemoveDc = true;
    cases[1].Options.RateHz = 48000;
    cases[1].Options.NormalizeDbfs = -3.0;
    cases[1].Options.TrimDbfs = -40.0;
    cases[1].Options.Dither = true;
    cases[2].What = "mono, DC, 16 kHz, a gain that clips, trimmed, dithered";
    cases[2].Options.Mono = true;
    cases[2].Options.RemoveDc = true;
    cases[2].Options.RateHz = 16000;
    // 9 dB is a factor of about 2.82, so whatever lies above roughly 0.355 of full scale clips,
    // which gives the clipped count something to compare.
    cases[2].Options.GainDb = 9.0;
    cases[2].Options.TrimDbfs = -50.0;
    cases[2].Options.Dither = true;
    cases[3].What = "three channels (one resampled at a time) to 22.05 kHz, DC, normalised, trimmed";
    cases[3].Channels = 3;
    cases[3].Options.RemoveDc = true;
    cases[3].Options.RateHz = 22050;
    cases[3].Options.NormalizeDbfs = -1.0;
    cases[3].Options.TrimDbfs = -50.0;
    cases[3].KeptBits = 16;

    // The outer loop is over channel counts so that each long file is written and read whole just
    // once, then shared by the cases that use it.
    for (const std::uint16_t channels : {2, 3}) {
        const std::string path = dir.File("long" + std::to_string(channels) + ".wav");
        WriteBytes(path, Wave16(Source(kFrames, channels), channels));
        const TSoundFileResult read = ReadSoundFile(path);
        ASSERT_TRUE(read);
        for (const TCase& c : cases) {
            if (c.Channels != channels) continue;
            SCOPED_TRACE(c.What);
            // With the DC removed after the rate change, as the streamed path does it, no
            // tolerance is needed and every case is compared byte for byte.
            const TPrepareResult whole = PrepareSound(read.Sound, c.Options, c.KeptBits, TDcOrder::AfterRate);
            ASSERT_TRUE(whole);
            const TPreparedWave streamed = PrepareSoundFile(path, c.Options, c.KeptBits);
            ASSERT_TRUE(streamed) << PrepareFailureMessage(*streamed.Error, "");
            EXPECT_EQ(PreparedBytes(streamed), PreparedWaveBytes(whole.Sound));
            EXPECT_EQ(streamed.Clipped, whole.Sound.Clipped);
            // Equal counts could both be zero; the case with the fixed gain has to clip.
            if (c.Options.GainDb) {
                EXPECT_GT(streamed.Clipped, 0u);
            }
            // Not every result need be this large: the mono one at 16 kHz is at most about 0.8 MB.
            // The cast to a reference throws if the wave is of another type, which fails the test
            // too.
            if (streamed.Wave->Size() > TScratchSource::kHeldBytes) {
                EXPECT_TRUE(dynamic_cast<const TScratchSource&>(*streamed.Wave).OnDisk());
            }
        }
    }
}

// Held in memory up to the limit, then in the scratch file, the bytes read
// back are those written, rewritten or cut, wherever the move happened.
TEST(PrepareFile, ScratchSourceKeepsItsBytesAcrossTheMoveToDisk) {
    std::vector<std::uint8_t> expected;
    // The limit is ten bytes: the first six stay in memory, and the next six make twelve and force
    // the move.
    TScratchSource store(10);
    const auto append = [&](std::vector<std::uint8_t> bytes) {
        store.Append(bytes.data(), bytes.size());
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    };
    const auto readAll = [&] {
        // Asks for three bytes more than are stored. The result is cut to the count ReadAt
        // reports, so a count that is too high leaves surplus bytes in it and the comparison
        // fails.
        std::vector<std::uint8_t> got(static_cast<std::size_t>(store.Size()) + 3, 0xEE);
        got.resize(store.ReadAt(0, got.data(), got.size()));
        return got;
    };
    append({1, 2, 3, 4, 5, 6});
    EXPECT_FALSE(store.OnDisk());
    EXPECT_EQ(readAll(), expected);
    append({7, 8, 9, 10, 11, 12}); // passes the limit within one write
    EXPECT_TRUE(store.OnDisk());
    EXPECT_EQ(readAll(), expected);
    const std::uint8_t over[] = {20, 21, 22};
    // Rewrites the fifth to seventh bytes once the store is on disk. Cut to nine, it holds 1 2 3 4
    // 20 21 22 8 9, and the 30 must then land at offset 9: neither at 7, where this write ended,
    // nor at 12, the old end.
    store.Write(4, over, 3);
    std::copy(over, over + 3, expected.begin() + 4);
    store.Truncate(9);
    expected.resize(9);
    append({30});
    EXPECT_EQ(readAll(), expected);
    std::uint8_t tail[4] = {};
    // Ten bytes are stored, so four asked for at offset 8 give two, 9 and 30, and a read that
    // starts right at the end gives none.
    EXPECT_EQ(store.ReadAt(8, tail, 4), 2u);
    EXPECT_EQ(tail[0], expected[8]);
    EXPECT_EQ(tail[1], 30);
    EXPECT_EQ(store.ReadAt(10, tail, 4), 0u);
}
