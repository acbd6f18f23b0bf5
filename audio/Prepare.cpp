#include "audio/Prepare.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <soxr.h>

#include "audio/WaveHeader.h"

namespace {

// A small fixed-seed generator (splitmix64): the same dither on every run and
// platform, and no state outside the call.
struct TNoise {
    std::uint64_t State = 0x5A0F1C3D2B4E6978ull;
    double Uniform() { // [0, 1)
        std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return static_cast<double>(z >> 11) * 0x1.0p-53;
    }
    double Triangular() { return Uniform() - Uniform(); } // (-1, 1), peak at 0
};

// A float file may hold anything; NaN is taken as silence, infinity as full scale.
void MakeFinite(std::vector<float>& samples) {
    for (float& s : samples)
        if (!std::isfinite(s)) s = std::isnan(s) ? 0.0f : std::copysign(1.0f, s);
}

} // namespace

double DbfsToAmplitude(double dbfs) { return std::pow(10.0, dbfs / 20.0); }

void MixDownToMono(std::vector<float>& samples, std::uint16_t channels) {
    if (channels <= 1) return;
    // In place: frame f's mean goes to index f, which its frame has been read from.
    const std::size_t frames = samples.size() / channels;
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += samples[f * channels + c];
        samples[f] = static_cast<float>(sum / channels);
    }
    samples.resize(frames);
}

void RemoveDc(std::vector<float>& samples, std::uint16_t channels) {
    if (channels == 0 || samples.empty()) return;
    const std::size_t frames = samples.size() / channels;
    for (std::size_t c = 0; c < channels; ++c) {
        double sum = 0;
        for (std::size_t f = 0; f < frames; ++f) sum += samples[f * channels + c];
        const double mean = sum / static_cast<double>(frames);
        for (std::size_t f = 0; f < frames; ++f)
            samples[f * channels + c] = static_cast<float>(samples[f * channels + c] - mean);
    }
}

bool Resample(std::vector<float>& samples, std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz) {
    if (fromHz == toHz || channels == 0 || samples.empty()) return true;
    if (fromHz == 0 || toHz == 0) return false;
    const std::size_t frames = samples.size() / channels;
    // At least one frame: a sound, however short, does not vanish (and the
    // resampler must not be handed an empty output).
    const std::size_t outFrames = std::max<std::size_t>(
        1, static_cast<std::size_t>((static_cast<unsigned long long>(frames) * toHz + fromHz / 2) / fromHz));
    std::vector<float> out(outFrames * channels);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    std::size_t used = 0, made = 0;
    const soxr_error_t error = soxr_oneshot(fromHz, toHz, channels, samples.data(), frames, &used, out.data(),
                                            outFrames, &made, &io, &quality, nullptr);
    if (error) return false;
    // The resampler may give a frame less at the end (none at all for a very
    // short sound); silence fills up to the length the rates imply.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(std::min(made, outFrames) * channels), out.end(), 0.0f);
    samples = std::move(out);
    return true;
}

void ApplyGainDb(std::vector<float>& samples, double gainDb) {
    const double factor = DbfsToAmplitude(gainDb);
    for (float& s : samples) s = static_cast<float>(s * factor);
}

void NormalizePeak(std::vector<float>& samples, double peakDbfs) {
    double peak = 0;
    for (float s : samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    if (peak == 0) return;
    const double factor = DbfsToAmplitude(peakDbfs) / peak;
    for (float& s : samples) s = static_cast<float>(s * factor);
}

void TrimSilence(std::vector<float>& samples, std::uint16_t channels, double thresholdDbfs) {
    if (channels == 0) return;
    const float level = static_cast<float>(DbfsToAmplitude(thresholdDbfs));
    const std::size_t frames = samples.size() / channels;
    auto audible = [&](std::size_t f) {
        for (std::size_t c = 0; c < channels; ++c)
            if (std::fabs(samples[f * channels + c]) >= level) return true;
        return false;
    };
    std::size_t first = 0;
    while (first < frames && !audible(first)) ++first;
    std::size_t end = frames;
    while (end > first && !audible(end - 1)) --end;
    samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(end * channels), samples.end());
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(first * channels));
}

std::vector<std::int16_t> ToInt16(const std::vector<float>& samples, int keptBits, bool dither) {
    std::vector<std::int16_t> out(samples.size());
    if (!dither) {
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double v = std::floor(static_cast<double>(samples[i]) * 32768.0 + 0.5);
            out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
        }
        return out;
    }
    keptBits = std::clamp(keptBits, 1, 16);
    // The coder keeps the top keptBits of a sample by cutting the rest off
    // (a shift or a mask), so a multiple of its step passes through unchanged.
    const int step = 1 << (16 - keptBits);
    const double lowest = -(1 << (keptBits - 1)), highest = (1 << (keptBits - 1)) - 1;
    TNoise noise;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = static_cast<double>(samples[i]) * 32768.0 / step;
        const double q = std::clamp(std::floor(v + noise.Triangular() + 0.5), lowest, highest);
        out[i] = static_cast<std::int16_t>(q * step);
    }
    return out;
}

TPrepareResult PrepareSound(TSoundFile source, const TPrepareOptions& options, int keptBits) {
    TPrepareResult result;
    if (PrepareOptionsProblem(options)) {
        result.Error = TPrepareError::BadOptions;
        return result;
    }
    std::vector<float> samples = std::move(source.Samples);
    std::uint16_t channels = source.Channels;
    std::uint32_t rate = source.SampleRate;
    MakeFinite(samples);

    if (options.Mono && channels > 1) {
        MixDownToMono(samples, channels);
        channels = 1;
    }
    if (options.RemoveDc) RemoveDc(samples, channels);
    if (options.RateHz != 0 && options.RateHz != rate) {
        if (!Resample(samples, channels, rate, options.RateHz)) {
            result.Error = TPrepareError::ResampleFailed;
            return result;
        }
        rate = options.RateHz;
    }
    if (options.GainDb) ApplyGainDb(samples, *options.GainDb);
    if (options.NormalizeDbfs) NormalizePeak(samples, *options.NormalizeDbfs);
    if (options.TrimDbfs) {
        TrimSilence(samples, channels, *options.TrimDbfs);
        if (samples.empty()) {
            result.Error = TPrepareError::NothingAboveTrim;
            return result;
        }
    }
    if (samples.size() > kMaxPreparedSamples) {
        result.Error = TPrepareError::TooLong;
        return result;
    }
    result.Sound.Samples = ToInt16(samples, keptBits, options.Dither);
    result.Sound.SampleRate = rate;
    result.Sound.Channels = channels;
    return result;
}

std::string PrepareErrorMessage(TPrepareError error, const std::string& path, const TPrepareOptions& options) {
    const std::string head = "Can't prepare \"" + path + "\": ";
    switch (error) {
    case TPrepareError::BadOptions: {
        std::string problem = PrepareOptionsProblem(options).value_or("Bad options.");
        problem[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(problem[0]))); // inside our sentence
        return head + problem;
    }
    case TPrepareError::NothingAboveTrim:
        return head + "nothing in it lies above the trim threshold.";
    case TPrepareError::TooLong:
        return head + "it gives more samples than a wave file can hold.";
    case TPrepareError::ResampleFailed:
        return head + "the resampler refused it.";
    }
    return head + "unknown error.";
}

std::vector<std::uint8_t> PreparedWaveBytes(const TPreparedSound& sound) {
    const auto dataSize = static_cast<std::uint32_t>(sound.Samples.size() * 2);
    std::vector<std::uint8_t> bytes(44 + static_cast<std::size_t>(dataSize));
    WaveHeaderToBytes(MakeCanonicalWaveHeader(sound.Channels, sound.SampleRate, 16, dataSize), bytes.data());
    std::size_t at = 44;
    for (const std::int16_t s : sound.Samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes[at++] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[at++] = static_cast<std::uint8_t>(u >> 8);
    }
    return bytes;
}
