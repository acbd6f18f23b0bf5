/*
 * Feeds float samples through the sound preparation and compares the 16-bit wave that comes out
 * with known values. PrepareSound wraps the samples in a float wave in memory, lets
 * PrepareSoundFile read it, and decodes rate, channels and samples from the resulting bytes.
 * Prepared is the short form for tests that expect success and need just the samples. Without
 * dither, an expected value is the processed sample times 32768, rounded and held within -32768 to
 * 32767. The tests share no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <cstring>

#include "audio/Prepare.h"
#include "audio/SourceReader.h"
#include "audio/WaveHeader.h"
#include "core/messages/Messages.h"
#include "support/TestFiles.h"
#include "support/WaveFixtures.h"
#include "support/WholePrepare.h"

namespace {

// A float wave in memory, as the preparation reads any sound file.
struct TSound {
    std::vector<float> Samples;
    std::uint16_t Channels = 1;
    std::uint32_t Rate = 8000;
};

TSound Sound(std::vector<float> samples, std::uint16_t channels = 1, std::uint32_t rate = 8000) {
    return {std::move(samples), channels, rate};
}

// What the product's preparation makes of it.
struct TPrepared {
    // Set when the preparation failed; the fields below then keep their defaults, so check this
    // before reading them.
    std::optional<std::string> Error;
    std::vector<std::uint8_t> Bytes;
    std::vector<std::int16_t> Samples;
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    explicit operator bool() const { return !Error; }
};

TPrepared PrepareSound(const TSound& sound, const TPrepareOptions& options, int keptBits) {
    std::vector<std::uint8_t> data(sound.Samples.size() * 4);
    // With no samples, data() may be null, and memcpy must not be given a null pointer.
    if (!data.empty()) std::memcpy(data.data(), sound.Samples.data(), data.size());
    const std::vector<std::uint8_t> file = MakeWave(sound.Channels, sound.Rate, 32, data, 3);
    TMemorySource source(file);
    TPreparedWave wave = PrepareSoundFile(source, "a.flac", options, keptBits);
    TPrepared out;
    if (!wave) {
        out.Error = PrepareFailureMessage(*wave.Error, "a.flac");
        return out;
    }
    out.Bytes = PreparedBytes(wave);
    const TWaveHeader header = WaveHeaderFromBytes(out.Bytes.data());
    out.SampleRate = Field(header.SampleRate);
    out.Channels = Field(header.Channels);
    out.Samples = PreparedWaveSamples(out.Bytes);
    return out;
}

TPrepareOptions On() {
    TPrepareOptions o;
    o.Enabled = true;
    return o;
}

std::vector<std::int16_t> Prepared(std::vector<float> samples, const TPrepareOptions& options,
                                   std::uint16_t channels = 1, int keptBits = 16) {
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded here
    // and an empty vector goes back to the caller. The message dereferences Error, which is
    // evaluated only when the check fails.
    TPrepared r = PrepareSound(Sound(std::move(samples), channels), options, keptBits);
    EXPECT_TRUE(r) << *r.Error;
    return r.Samples;
}

int Peak(const std::vector<std::int16_t>& samples) {
    int peak = 0;
    // Widened to int first, because the magnitude of -32768 does not fit in 16 bits. An empty
    // vector gives 0.
    for (const int s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

} // namespace

TEST(Prepare, NothingAskedRoundsTo16BitsOnly) {
    const TPrepared r =
        PrepareSound(Sound({0.0f, 0.5f, -0.5f, -1.0f, 1.0f, 1.5f, 100 / 32768.0f, -100 / 32768.0f}, 2, 44100), On(), 8);
    ASSERT_TRUE(r);
    // 0.5 * 32768 is 16384; 1.0 and 1.5 would be 32768 and 49152 and stop at 32767, while -1.0
    // just fits. The kept width of 8 bits leaves no mark without dither: 100 stays 100 although it
    // is no multiple of 256.
    EXPECT_EQ(r.Samples, (std::vector<std::int16_t>{0, 16384, -16384, -32768, 32767, 32767, 100, -100}));
    EXPECT_EQ(r.SampleRate, 44100u);
    EXPECT_EQ(r.Channels, 2);
}

// A damaged float file can hold values that are not numbers; they become
// silence, with and without dither, instead of an undefined conversion.
TEST(Prepare, NotANumberBecomesSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool dither : {false, true}) {
        SCOPED_TRACE(dither);
        TPrepareOptions o = On();
        o.Dither = dither;
        const TPrepared r = PrepareSound(Sound({nan, 0.5f, -nan}, 1, 8000), o, 16);
        ASSERT_TRUE(r);
        // The dither noise repeats from run to run, so exact values can be compared in both
        // passes.
        EXPECT_EQ(r.Samples, (std::vector<std::int16_t>{0, 16384, 0}));
    }
}

TEST(Prepare, NormalizeSetsThePeakExactly) {
    struct {
        double Dbfs;
        // Magnitude of the scaled peak, 10^(Dbfs / 20) * 32768 rounded: -6 dBFS gives 0.50119 *
        // 32768 = 16422.9, so 16423.
        std::int16_t Peak;
    } const cases[] = {{-1.0, 29205}, {-6.0, 16423}, {-20.0, 3277}};
    for (const auto& c : cases) {
        TPrepareOptions o = On();
        o.NormalizeDbfs = c.Dbfs;
        // The negative peak is the larger one; the others keep their ratio to it.
        const auto out = Prepared({0.1f, -0.4f, 0.2f, 0.0f}, o);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(out[1], -c.Peak) << c.Dbfs;
        EXPECT_NEAR(out[0], c.Peak / 4.0, 0.5) << c.Dbfs;
        EXPECT_NEAR(out[2], c.Peak / 2.0, 0.5) << c.Dbfs;
        EXPECT_EQ(out[3], 0);
    }
    TPrepareOptions o = On();
    o.NormalizeDbfs = 0.0; // a positive peak at full scale saturates, it does not wrap
    // The gain is 1 / 0.01 = 100, which makes the samples 1.0 and -0.5; 32768 does not fit and
    // becomes 32767.
    EXPECT_EQ(Prepared({0.01f, -0.005f}, o), (std::vector<std::int16_t>{32767, -16384}));
    o.NormalizeDbfs = -1.0; // silence stays silence
    // A peak of zero has no gain that reaches the target; dividing by it would turn the samples
    // into NaN.
    EXPECT_EQ(Prepared({0.0f, 0.0f}, o), (std::vector<std::int16_t>{0, 0}));
}

TEST(Prepare, GainIsExactAndSaturates) {
    struct {
        double Db;
        float In;
        std::int16_t Out;
    } const cases[] = {
        {20 * std::log10(2.0), 0.1f, 6554}, // 0.2 * 32768 = 6553.6
        {-20.0, 0.5f, 1638},                // 0.05 * 32768 = 1638.4
        {-20.0, -0.5f, -1638},
        {12.0, 0.5f, 32767}, // beyond full scale: saturated
        {12.0, -0.5f, -32768},
    };
    for (const auto& c : cases) {
        TPrepareOptions o = On();
        o.GainDb = c.Db;
        EXPECT_EQ(Prepared({c.In}, o), std::vector<std::int16_t>{c.Out}) << c.Db << " dB on " << c.In;
    }
}

TEST(Prepare, DcIsRemovedPerChannel) {
    TPrepareOptions o = On();
    o.RemoveDc = true;
    // Left: +-0.1 around 0.3; right: +-0.2 around -0.25.
    const auto out = Prepared({0.4f, -0.05f, 0.2f, -0.45f, 0.4f, -0.05f, 0.2f, -0.45f}, o, 2);
    // 0.1 * 32768 rounds to 3277 and 0.2 * 32768 to 6554. One mean taken over both channels would
    // be 0.025 and leave the first left sample at 0.375, which is 12288.
    EXPECT_EQ(out, (std::vector<std::int16_t>{3277, 6554, -3277, -6554, 3277, 6554, -3277, -6554}));
}

TEST(Prepare, MonoIsTheMeanOfTheChannels) {
    TPrepareOptions o = On();
    o.Mono = true;
    TPrepared r = PrepareSound(Sound({0.5f, -0.25f, 1.0f, 1.0f}, 2), o, 16);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Channels, 1);
    // (0.5 - 0.25) / 2 = 0.125 gives 4096; the second frame's mean is 1.0 and saturates.
    EXPECT_EQ(r.Samples, (std::vector<std::int16_t>{4096, 32767}));
    r = PrepareSound(Sound({0.3f, 0.0f, -0.3f, 0.6f, 0.0f, 0.0f}, 3), o, 16);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Samples, (std::vector<std::int16_t>{0, 6554}));
}

TEST(Prepare, TrimCutsOnlyLeadingAndTrailingFramesBelowTheThreshold) {
    TPrepareOptions o = On();
    o.TrimDbfs = -40.0; // 0.01
    const float below = 0.0099f, at = 0.0101f;
    // Stereo: a frame stays when either channel reaches the threshold; the
    // quiet frame inside the sound stays too.
    const TPrepared r =
        PrepareSound(Sound({0, 0, below, -below, 0, -at, 0.5f, 0.5f, 0, 0, 0.25f, 0, below, 0, 0, 0}, 2), o, 16);
    ASSERT_TRUE(r);
    // Of the eight frames, the third to the sixth remain. The third stays because of its right
    // channel, -0.0101 * 32768 = -330.96, and its silent left sample is kept with it so that
    // frames stay whole.
    EXPECT_EQ(r.Samples, (std::vector<std::int16_t>{0, -331, 16384, 16384, 0, 0, 8192, 0}));

    const TPrepared silent = PrepareSound(Sound({below, -below, 0}), o, 16);
    ASSERT_FALSE(silent);
    EXPECT_EQ(*silent.Error, "Can't prepare \"a.flac\": nothing in it lies above the trim threshold.");
}

TEST(Prepare, TrimMeasuresTheLevelAfterNormalisation) {
    TPrepareOptions o = On();
    o.NormalizeDbfs = 0.0;
    // Normalising multiplies by 2.5, so 0.02 becomes 0.05 against a threshold of 0.1. The outer
    // two go, while the one between louder samples stays as 0.05 * 32768 = 1638.
    o.TrimDbfs = -20.0;
    // 0.02 is 5 % of the peak 0.4: below -20 dBFS once the peak is at 0 dBFS.
    EXPECT_EQ(Prepared({0.02f, 0.4f, 0.02f, 0.2f, 0.02f}, o), (std::vector<std::int16_t>{32767, 1638, 16384}));
}

TEST(Prepare, DitherRoundsToTheKeptWidthReproducibly) {
    TPrepareOptions o = On();
    o.Dither = true;
    for (const int kept : {8, 9, 16}) {
        SCOPED_TRACE(kept);
        // Distance between neighbouring values of the kept width, in 16-bit units: 256 for 8 bits,
        // 128 for 9 and 1 for 16.
        const int step = 1 << (16 - kept);
        // A ramp over a few steps, and a constant between two steps.
        std::vector<float> in(20000);
        // The first half climbs from -4 to just under 4 steps. The second holds 0.3 of a step,
        // which plain rounding would turn into 0 throughout.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = i < 10000 ? static_cast<float>((static_cast<double>(i) / 10000.0 * 8 - 4) * step / 32768)
                              : static_cast<float>(0.3 * step / 32768);
        const auto a = Prepared(in, o, 1, kept);
        ASSERT_EQ(a, Prepared(in, o, 1, kept)); // the same noise every time
        double sum = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            ASSERT_EQ(a[i] % step, 0) << i; // the coder's reduction loses nothing more
            const double error = a[i] / static_cast<double>(step) - in[i] * 32768.0 / step;
            ASSERT_LT(std::fabs(error), 1.5) << i; // +-1 step of noise plus the rounding
            if (i >= 10000) sum += a[i] / static_cast<double>(step);
        }
        // Without bias: the dithered constant averages to its true value.
        EXPECT_NEAR(sum / 10000.0, 0.3, 0.02);
    }
    // At full scale the dither saturates at the kept width's own limits.
    const auto edges = Prepared({1.0f, -1.0f, 1.0f, -1.0f}, o, 1, 8);
    // The limits at 8 bits are 127 * 256 = 32512 and -32768. Stopping at 32767 instead would give
    // a value that is no multiple of 256.
    for (const int s : edges) EXPECT_TRUE(s == 127 * 256 || s == -128 * 256) << s;
}

TEST(Prepare, ChannelsRateAndLevelTogether) {
    TPrepareOptions o = On();
    o.Mono = true;
    o.RateHz = 16000;
    o.NormalizeDbfs = -1.0;
    std::vector<float> in;
    for (int i = 0; i < 48000; ++i) {
        const float v = 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * i / 48000.0));
        in.push_back(v);
        in.push_back(v / 2);
    }
    const TPrepared r = PrepareSound(Sound(in, 2, 48000), o, 8);
    ASSERT_TRUE(r);
    EXPECT_EQ(r.Channels, 1);
    EXPECT_EQ(r.SampleRate, 16000u);
    EXPECT_EQ(r.Samples.size(), 16000u);
    // The level has to be set on the mixed sound: scaling the stereo samples first would leave the
    // mean of v and v / 2 at three quarters of the target, near 21900.
    EXPECT_EQ(Peak(r.Samples), 29205);

    // A sound shorter than one frame of the target rate keeps one frame.
    o.RateHz = 1000;
    // One frame at 8000 Hz lasts an eighth of a frame at 1000 Hz, which plain rounding would
    // reduce to none.
    const TPrepared tiny = PrepareSound(Sound({0.5f}, 1, 8000), o, 8);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny.Samples.size(), 1u);
}

TEST(Prepare, OptionProblems) {
    struct {
        const char* What;
        TPrepareOptions Options;
        bool Accepted;
    } cases[] = {
        {"defaults", On(), true},           {"normalize and gain", On(), false}, {"rate too low", On(), false},
        {"rate at the lowest", On(), true}, {"normalize above 0", On(), false},  {"gain not a number", On(), false},
        {"trim above 0", On(), false},
    };
    // These indices follow the order of the rows above, so a row inserted among them shifts the
    // options onto the wrong names.
    cases[1].Options.NormalizeDbfs = -1.0;
    cases[1].Options.GainDb = 3.0;
    cases[2].Options.RateHz = kMinPrepareRateHz - 1;
    cases[3].Options.RateHz = kMinPrepareRateHz;
    cases[4].Options.NormalizeDbfs = 0.5;
    // Ordered comparisons with NaN are false, so a check that looks just for values too high or
    // too low would let it pass.
    cases[5].Options.GainDb = std::nan("");
    cases[6].Options.TrimDbfs = 3.0;
    EXPECT_EQ(PrepareSound(Sound({0.5f}), cases[1].Options, 8).Error,
              "Can't prepare \"a.flac\": normalisation and a fixed gain can't be combined: choose one.");
    for (const auto& c : cases) {
        // The check of the options alone and the full preparation must agree on each row.
        EXPECT_EQ(!PrepareOptionsProblem(c.Options), c.Accepted) << c.What;
        const TPrepared r = PrepareSound(Sound({0.5f}), c.Options, 8);
        EXPECT_EQ(static_cast<bool>(r), c.Accepted) << c.What;
    }
}

TEST(Prepare, WaveBytesAreACanonical16BitWave) {
    const TPrepared r = PrepareSound(Sound({0, -1 / 32768.0f, 32767 / 32768.0f, -1.0f, 258 / 32768.0f}, 1, 16000), On(), 16);
    ASSERT_TRUE(r);
    const std::vector<std::uint8_t>& bytes = r.Bytes;
    ASSERT_EQ(bytes.size(), 54u);
    const TWaveHeader h = WaveHeaderFromBytes(bytes.data());
    EXPECT_TRUE(IsWaveHeader(h));
    EXPECT_EQ(Field(h.FormatTag), 1);
    EXPECT_EQ(Field(h.Channels), 1);
    EXPECT_EQ(Field(h.SampleRate), 16000u);
    EXPECT_EQ(Field(h.BitsPerSample), 16);
    EXPECT_EQ(Field(h.DataSize), 10u);
    // Counts what follows the first eight bytes: 54 - 8 = 46.
    EXPECT_EQ(Field(h.RiffSize), 46u);
    // Samples are stored low byte first: 258 is 0x0102 and becomes 02 01, -1 becomes FF FF.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 44, bytes.end()),
              (std::vector<std::uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x80, 0x02, 0x01}));
}
