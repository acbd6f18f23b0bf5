#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include <soxr.h>

#include "audio/Prepare.h"
#include "audio/PrepareResampler.h"
#include "support/WholePrepare.h"

namespace {

// A sweep from 20 Hz up to 8 kHz on a DC offset, different in each channel.
std::vector<float> Sweep(std::size_t frames, std::uint16_t channels, double rate) {
    std::vector<float> out(frames * channels);
    for (std::size_t f = 0; f < frames; ++f)
        for (std::size_t c = 0; c < channels; ++c) {
            const double t = static_cast<double>(f) / rate;
            const double phase = 2 * std::numbers::pi * (20 * t + 4000 * t * t / (static_cast<double>(frames) / rate));
            out[f * channels + c] = static_cast<float>(0.6 * std::sin(phase + static_cast<double>(c)) + 0.1);
        }
    return out;
}

// The library's one-shot conversion with room enough to take all input and
// flush it, cut to (or filled up to) the length the rates imply.
std::vector<float> OneShot(const std::vector<float>& in, std::uint16_t channels, std::uint32_t from, std::uint32_t to) {
    const std::size_t wanted = static_cast<std::size_t>(ResampledFrames(in.size() / channels, from, to));
    std::vector<float> out((wanted + 4096) * channels);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::size_t used = 0, made = 0;
    EXPECT_FALSE(soxr_oneshot(from, to, channels, in.data(), in.size() / channels, &used, out.data(),
                              out.size() / channels, &made, &io, &quality, nullptr));
    EXPECT_EQ(used, in.size() / channels);
    out.resize(std::min(made, wanted) * channels);
    out.resize(wanted * channels, 0.0f);
    return out;
}

} // namespace

// However the sound is cut into blocks, the output is the one-shot
// conversion's, sample for sample. Among the lengths, 88201 frames at
// 44.1 -> 16 kHz is one where the implied length rounds down: a one-shot call
// given only that much room neither takes the last frame nor flushes, and the
// sound's last 150 samples came out silent.
TEST(PrepareResampler, BlocksGiveTheOneShotConversion) {
    struct {
        std::size_t Frames;
        std::uint16_t Channels;
        std::uint32_t From, To;
    } const cases[] = {
        {88200, 1, 44100, 16000}, {88201, 1, 44100, 16000}, {100003, 2, 44100, 16000},
        {70000, 1, 22050, 48000}, {5, 1, 8000, 1000},       {1, 2, 44100, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Frames << " frames, " << c.Channels << " channels, " << c.From << " -> "
                                        << c.To);
        const std::vector<float> in = Sweep(c.Frames, c.Channels, c.From);
        const std::vector<float> expected = OneShot(in, c.Channels, c.From, c.To);
        for (const std::size_t block : {std::size_t{1}, std::size_t{4093}, kSoundFileBlockFrames, c.Frames}) {
            if (block == 1 && c.Frames > 20000) continue; // the same as 4093, only slower
            TStreamResampler resampler(c.Channels, c.From, c.To);
            std::vector<float> got;
            for (std::size_t at = 0; at < c.Frames; at += block) {
                const std::size_t n = std::min(block, c.Frames - at);
                ASSERT_TRUE(resampler.Feed(std::span(in).subspan(at * c.Channels, n * c.Channels), got));
            }
            ASSERT_TRUE(resampler.Finish(got));
            ASSERT_EQ(got, expected) << "blocks of " << block;
        }
        std::vector<float> whole = in;
        ASSERT_TRUE(Resample(whole, c.Channels, c.From, c.To));
        EXPECT_EQ(whole, expected);
        if (c.Frames > 1000) {
            // The end carries the sweep (about 0.1 + 0.6 sin), not silence.
            double energy = 0;
            for (std::size_t i = whole.size() - 100; i < whole.size(); ++i) energy += whole[i] * whole[i];
            EXPECT_GT(energy, 0.1);
        }
    }
}
