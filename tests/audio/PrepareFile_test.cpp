#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "SoundTools.h"
#include "audio/Prepare.h"
#include "core/Messages.h"
#include "support/TestFiles.h"
#include "support/WholePrepare.h"

namespace {

constexpr double kPi = std::numbers::pi;

// 200,000 frames of stereo at 44.1 kHz (three reads and a part): quiet at both
// ends for the trim, a tone and a sweep on a different DC offset per channel.
std::vector<float> Source() {
    constexpr std::size_t frames = 200000;
    std::vector<float> out(frames * 2);
    for (std::size_t f = 0; f < frames; ++f) {
        const double t = static_cast<double>(f) / 44100;
        const double envelope = f < 20000 || f >= 180000 ? 0.0005 : 0.5;
        out[2 * f] = static_cast<float>(0.15 + envelope * std::sin(2 * kPi * 440 * t));
        out[2 * f + 1] = static_cast<float>(-0.1 + envelope * std::sin(2 * kPi * (50 * t + 700 * t * t)));
    }
    return out;
}

std::vector<std::uint8_t> Wave16(const std::vector<float>& samples) {
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::int16_t>(std::lround(samples[i] * 32767));
    return MakeWave16(2, 44100, out);
}

// A float wave that goes beyond full scale and holds NaN and infinities.
std::vector<std::uint8_t> WaveFloat(std::vector<float> samples) {
    samples[50001] = std::numeric_limits<float>::quiet_NaN();
    samples[70000] = std::numeric_limits<float>::infinity();
    samples[140001] = -std::numeric_limits<float>::infinity();
    for (std::size_t i = 100000; i < 100100; ++i) samples[i] *= 3;
    std::vector<std::uint8_t> data(samples.size() * 4);
    std::memcpy(data.data(), samples.data(), data.size());
    return MakeWave(2, 44100, 32, data, 3);
}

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
// reading it whole and preparing that gives: byte for byte, except where the
// DC is removed from a resampled sound (after resampling here, before it
// there), which may move a sample by one step of rounding.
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
        bool Exact;
    };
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
            ASSERT_TRUE(streamed) << PrepareFailureMessage(*streamed.Error, "");
            const std::vector<std::uint8_t> expected = PreparedWaveBytes(whole.Sound);
            if (c.Exact) {
                EXPECT_EQ(streamed.Bytes, expected);
                continue;
            }
            ASSERT_EQ(streamed.Bytes.size(), expected.size());
            EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 44, streamed.Bytes.begin()));
            const std::vector<std::int16_t> got = SamplesOf(streamed.Bytes), want = SamplesOf(expected);
            int worst = 0;
            for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - want[i]));
            EXPECT_LE(worst, 1);
        }
}

TEST(PrepareFile, FailuresNameTheFile) {
    TTempDir dir;
    const std::string missing = dir.File("missing.flac"), empty = dir.File("empty.wav"), quiet = dir.File("quiet.wav");
    WriteBytes(empty, MakeWave16(1, 8000, {}));
    WriteBytes(quiet, MakeWave16(1, 8000, {3, -3, 0, 2}));
    TPrepareOptions trim = On(), contradictory = On();
    trim.TrimDbfs = -60.0;
    trim.RateHz = 16000;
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
        ASSERT_EQ(read.Warnings.size(), 1u);
        const TPreparedWave r = PrepareSoundFile(flac, trim, 8);
        ASSERT_TRUE(r) << PrepareFailureMessage(*r.Error, "");
        EXPECT_EQ(PreparedWarnings(r, flac), read.Warnings);
        EXPECT_EQ(r.Bytes, PreparedWaveBytes(PrepareSound(read.Sound, trim, 8).Sound));
    }
    for (const TCase& c : cases) {
        const TPreparedWave r = PrepareSoundFile(c.Path, c.Options, 8);
        ASSERT_FALSE(r) << c.Path;
        EXPECT_EQ(PrepareFailureMessage(*r.Error, c.Path), c.Message);
        EXPECT_TRUE(r.Bytes.empty());
    }
}
