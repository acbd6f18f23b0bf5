#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

#include "SoundTools.h"
#include "audio/Prepare.h"
#include "audio/WaveHeader.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "core/messages/Messages.h"
#include "support/TestFiles.h"
#include "support/WaveFixtures.h"
#include "support/WholePrepare.h"

namespace {

constexpr double kPi = std::numbers::pi;

std::vector<std::int16_t> Tone(int rate, double seconds) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(rate * seconds));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] =
            static_cast<std::int16_t>(std::lround(16000 * std::sin(2 * kPi * 1000 * static_cast<double>(i) / rate)));
    return out;
}

// A linear sweep from 20 Hz to 7 kHz: up to 87.5 % of the 16 kHz target's
// band, short of where resamplers' transition bands differ.
std::vector<std::int16_t> Sweep(int rate, double seconds) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(rate * seconds));
    const double f0 = 20, f1 = 7000;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2 * kPi * (f0 * t + (f1 - f0) * t * t / (2 * seconds));
        out[i] = static_cast<std::int16_t>(std::lround(16000 * std::sin(phase)));
    }
    return out;
}

std::vector<float> ReadFloats(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4); // little-endian here, as written
    return out;
}

std::vector<std::uint8_t> FloatWave(std::uint32_t rate, const std::vector<float>& samples) {
    std::vector<std::uint8_t> data(samples.size() * 4);
    std::memcpy(data.data(), samples.data(), data.size());
    return MakeWave(1, rate, 32, data, 3);
}

} // namespace

// The resampler against sox's own high-quality one, on a tone and a sweep
// taken from 44.1 kHz to 16 kHz: the prepared 16-bit samples follow sox's
// float result to better than 60 dB.
TEST(PrepareSignals, ResamplingAgreesWithSox) {
    if (!HaveTool("sox")) GTEST_SKIP() << "sox is not installed";
    struct {
        const char* Signal;
        std::vector<std::int16_t> Samples;
    } const cases[] = {{"tone", Tone(44100, 1.0)}, {"sweep", Sweep(44100, 2.0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        TTempDir dir;
        const std::string source = dir.File("source.wav"), reference = dir.File("reference.raw");
        WriteBytes(source, MakeWave16(1, 44100, c.Samples));
        ASSERT_TRUE(RunTool("sox -D " + Quoted(source) + " -e floating-point -b 32 -t raw " + Quoted(reference) +
                            " rate -h 16000"));
        const std::vector<float> expected = ReadFloats(reference);

        TPrepareOptions options;
        options.Enabled = true;
        options.RateHz = 16000;
        const TPreparedWave prepared = PrepareSoundFile(source, options, 16);
        ASSERT_TRUE(prepared) << PrepareFailureMessage(*prepared.Error, "");
        const std::vector<std::int16_t> got = PreparedWaveSamples(PreparedBytes(prepared));
        EXPECT_EQ(Field(WaveHeaderFromBytes(PreparedBytes(prepared).data()).SampleRate), 16000u);
        EXPECT_EQ(got.size(), c.Samples.size() * 16000 / 44100);
        EXPECT_NEAR(static_cast<double>(expected.size()), static_cast<double>(got.size()), 1.0);

        // Both resamplers undo their filter's delay, so sample i matches
        // sample i; the edges, where each pads differently, are left out.
        double signal = 0, noise = 0;
        for (std::size_t i = 100; i + 100 < std::min(got.size(), expected.size()); ++i) {
            const double want = expected[i] * 32768.0;
            signal += want * want;
            noise += (got[i] - want) * (got[i] - want);
        }
        const double snr = 10 * std::log10(signal / noise);
        EXPECT_GT(snr, 60.0);
        RecordProperty(std::string("snr_db_") + c.Signal, std::to_string(snr));
    }
}

// A float source that goes 6 dB beyond full scale, as float files may. The
// preparation never wraps it: without a level step it saturates, and after
// normalisation to -1 dBFS the 8-bit coder reproduces it without a click.
TEST(PrepareSignals, HotSourceConvertsWithoutWrapAfterNormalize) {
    std::vector<float> hot(16000);
    for (std::size_t i = 0; i < hot.size(); ++i) {
        const double t = static_cast<double>(i) / 16000;
        hot[i] = static_cast<float>(1.2 * std::sin(2 * kPi * 440 * t) + 0.8 * std::sin(2 * kPi * 1234 * t));
    }
    TTempDir dir;
    const std::string path = dir.File("hot.wav");
    WriteBytes(path, FloatWave(16000, hot));
    TPrepareOptions options;
    options.Enabled = true;
    const TPreparedWave plainWave = PrepareSoundFile(path, options, 8);
    ASSERT_TRUE(plainWave) << PrepareFailureMessage(*plainWave.Error, "");
    const std::vector<std::int16_t> plain = PreparedWaveSamples(PreparedBytes(plainWave));
    ASSERT_EQ(plain.size(), hot.size());
    for (std::size_t i = 0; i < hot.size(); ++i) {
        if (hot[i] >= 1.0f) {
            ASSERT_EQ(plain[i], 32767) << i;
        } else if (hot[i] <= -1.0f) {
            ASSERT_EQ(plain[i], -32768) << i;
        }
    }

    options.NormalizeDbfs = kDefaultNormalizeDbfs;
    const TPreparedWave preparedWave = PrepareSoundFile(path, options, 8);
    ASSERT_TRUE(preparedWave) << PrepareFailureMessage(*preparedWave.Error, "");
    const std::vector<std::int16_t> prepared = PreparedWaveSamples(PreparedBytes(preparedWave));
    std::vector<std::int8_t> high(prepared.size());
    int peak = 0;
    for (std::size_t i = 0; i < high.size(); ++i) {
        high[i] = static_cast<std::int8_t>(prepared[i] >> 8); // as the loader narrows
        peak = std::max(peak, std::abs(int{prepared[i]}));
    }
    EXPECT_EQ(peak, 29205);
    std::vector<std::uint8_t> stream, preview;
    EncodeAdpcm8(kCodecTables8, high, 2, stream, preview, {});
    ASSERT_EQ(preview.size(), high.size());
    double signal = 0, noise = 0;
    int worst = 0;
    for (std::size_t i = 0; i < high.size(); ++i) {
        const int error = (preview[i] - 128) - high[i];
        worst = std::max(worst, std::abs(error));
        signal += high[i] * high[i];
        noise += error * error;
    }
    EXPECT_LT(worst, 128); // a wrap would put a sample half the range away
    EXPECT_GT(10 * std::log10(signal / noise), 20.0);
    RecordProperty("worst_error", worst);
    RecordProperty("snr_db", std::to_string(10 * std::log10(signal / noise)));
}
