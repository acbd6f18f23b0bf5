#include "audio/Prepare.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "audio/PrepareFinish.h"
#include "audio/WaveHeader.h"

namespace {

// A small fixed-seed generator (splitmix64): the same dither on every run and
// platform, its state kept by the rounder.
double Uniform(std::uint64_t& state) { // [0, 1)
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}
double Triangular(std::uint64_t& state) { // (-1, 1), peak at 0
    const double a = Uniform(state);
    return a - Uniform(state);
}

void Put(std::uint8_t* out, std::size_t i, std::int16_t s) {
    const auto u = static_cast<std::uint16_t>(s);
    out[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
    out[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
}

} // namespace

std::uint64_t MakeFinite(std::span<float> samples) {
    std::uint64_t infinite = 0;
    for (float& s : samples) {
        if (std::isfinite(s)) continue;
        infinite += !std::isnan(s);
        s = std::isnan(s) ? 0.0f : std::copysign(1.0f, s);
    }
    return infinite;
}

void AddChannelSums(std::span<const float> samples, std::uint16_t channels, std::vector<double>& sums) {
    sums.resize(channels, 0.0);
    const std::size_t frames = samples.size() / channels;
    for (std::size_t c = 0; c < channels; ++c) {
        double sum = sums[c];
        for (std::size_t f = 0; f < frames; ++f) sum += samples[f * channels + c];
        sums[c] = sum;
    }
}

void SubtractMeans(std::span<float> samples, std::uint16_t channels, const std::vector<double>& sums,
                   std::uint64_t frames) {
    const std::size_t held = samples.size() / channels;
    for (std::size_t c = 0; c < channels; ++c) {
        const double mean = sums[c] / static_cast<double>(frames);
        for (std::size_t f = 0; f < held; ++f)
            samples[f * channels + c] = static_cast<float>(samples[f * channels + c] - mean);
    }
}

void PreparedWaveHeader(std::uint16_t channels, std::uint32_t rate, std::uint64_t count, std::uint8_t* out) {
    WaveHeaderToBytes(MakeCanonicalWaveHeader(channels, rate, 16, static_cast<std::uint32_t>(count * 2)), out);
}

std::vector<std::uint8_t> EmptyPreparedWave(std::uint16_t channels, std::uint32_t rate, std::size_t count) {
    std::vector<std::uint8_t> bytes(44 + count * 2);
    PreparedWaveHeader(channels, rate, count, bytes.data());
    return bytes;
}

// A float that is not a number (a damaged or hostile file can hold one) is
// taken as silence: no rounding or clamp gives it a 16-bit value.
std::uint64_t TSampleRounder::Write(std::span<const float> samples, std::uint8_t* out) {
    std::uint64_t clipped = 0;
    for (const float s : samples)
        if (s > 1.0f || s < -1.0f) ++clipped;
    auto value = [&](std::size_t i) { return std::isnan(samples[i]) ? 0.0 : static_cast<double>(samples[i]); };
    if (!Dither) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double v = std::floor(value(i) * 32768.0 + 0.5);
            Put(out, i, static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0)));
        }
        return clipped;
    }
    const int keptBits = std::clamp(KeptBits, 1, 16);
    // The coder keeps the top keptBits of a sample by cutting the rest off
    // (a shift or a mask), so a multiple of its step passes through unchanged.
    const int step = 1 << (16 - keptBits);
    const double lowest = -(1 << (keptBits - 1)), highest = (1 << (keptBits - 1)) - 1;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = value(i) * 32768.0 / step;
        // The noise is drawn for every sample, so that where it is added does
        // not depend on which samples were exact.
        const double d = Triangular(Noise);
        const double q = std::clamp(v == std::floor(v) ? v : std::floor(v + d + 0.5), lowest, highest);
        Put(out, i, static_cast<std::int16_t>(q * step));
    }
    return clipped;
}

std::uint64_t WriteInt16Le(std::span<const float> samples, int keptBits, bool dither, std::uint8_t* out) {
    return TSampleRounder(keptBits, dither).Write(samples, out);
}

double DbfsToAmplitude(double dbfs) { return std::pow(10.0, dbfs / 20.0); }
