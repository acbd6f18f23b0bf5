/*
 * Reads a sound into one float vector and carries it through each preparation step in memory,
 * ending in 16-bit samples or the bytes of a wave. PrepareSound drives the steps, and most of them
 * rewrite the vector in place; resampling builds a new one and swaps it in on success. Channel
 * count and rate travel beside the samples as plain variables, so they have to be updated together
 * with the step that changes them. Errors end the work early and are returned in the result.
 */
#include "support/WholePrepare.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "audio/PrepareFinish.h"
#include "audio/PrepareResampler.h"
#include "core/messages/Messages.h"

namespace {

// Frames kept by the trim, as a range of samples.
struct TKeptSamples {
    // Both count samples, not frames, and End is one past the last kept sample.
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Count() const { return End - First; }
};

void ApplyGainDb(std::vector<float>& samples, double gainDb) {
    const double factor = DbfsToAmplitude(gainDb);
    for (float& s : samples) s = static_cast<float>(s * factor);
}

void NormalizePeak(std::vector<float>& samples, double peakDbfs) {
    double peak = 0;
    for (float s : samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    // Silence has no peak to scale, and the division below would be by zero.
    if (peak == 0) return;
    // A peak of 0.25 and a target amplitude of 0.5 give a factor of 2.
    const double factor = DbfsToAmplitude(peakDbfs) / peak;
    for (float& s : samples) s = static_cast<float>(s * factor);
}

// The frames [first, end) the trim keeps: those from the first to the last
// frame with a channel at or above the level.
std::pair<std::size_t, std::size_t> AudibleFrames(const std::vector<float>& samples, std::uint16_t channels,
                                                  double thresholdDbfs) {
    const float level = static_cast<float>(DbfsToAmplitude(thresholdDbfs));
    const std::size_t frames = samples.size() / channels;
    auto audible = [&](std::size_t f) {
        for (std::size_t c = 0; c < channels; ++c)
            if (std::fabs(samples[f * channels + c]) >= level) return true;
        return false;
    };
    std::size_t first = 0;
    while (first < frames && !audible(first)) ++first;
    // The backward scan stops at first, so a sound with no audible frame gives first == end, which
    // LevelAndTrim turns into an error.
    std::size_t end = frames;
    while (end > first && !audible(end - 1)) --end;
    return {first, end};
}

// Gain or normalisation in place, then the frames the trim keeps.
std::optional<TPrepareError> LevelAndTrim(std::vector<float>& samples, std::uint16_t channels,
                                          const TPrepareOptions& options, TKeptSamples& kept) {
    // The order matters: normalising after the gain leaves the peak at the requested level, and
    // the trim threshold then applies to the levelled sound.
    if (options.GainDb) ApplyGainDb(samples, *options.GainDb);
    if (options.NormalizeDbfs) NormalizePeak(samples, *options.NormalizeDbfs);
    kept = {0, samples.size()};
    if (options.TrimDbfs && channels > 0) {
        const auto [first, end] = AudibleFrames(samples, channels, *options.TrimDbfs);
        if (first == end) return TPrepareError::NothingAboveTrim;
        // Frames become samples: stereo frames [10, 20) are samples [20, 40).
        kept = {first * channels, end * channels};
    }
    return std::nullopt;
}

} // namespace

TSoundFileResult ReadSoundFile(const std::string& path, bool mixToMono) {
    TSoundFileResult result;
    TSoundFileBlockReader reader(path);
    if (reader.Failure()) {
        result.Error = reader.Failure();
        return result;
    }
    const std::size_t channels = reader.Channels();
    const bool mixing = mixToMono && channels > 1;
    const std::size_t kept = mixing ? 1 : channels; // samples kept per frame
    const std::size_t block = reader.BlockFrames();
    std::vector<float>& samples = result.Sound.Samples;
    std::vector<float> chunk(block * channels);
    for (;;) {
        const std::size_t frames = reader.Read(chunk.data(), block);
        // Checked before appending, and on the samples kept, so a stereo file being mixed to mono
        // may hold twice as many source samples.
        if ((samples.size() + frames * kept) > kMaxSoundFileSamples) {
            result.Error = TooManySamplesError(path);
            return result;
        }
        if (!mixing)
            samples.insert(samples.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(frames * channels));
        for (std::size_t f = 0; mixing && f < frames; ++f) {
            double sum = 0;
            for (std::size_t c = 0; c < channels; ++c) sum += chunk[f * channels + c];
            samples.push_back(static_cast<float>(sum / static_cast<double>(channels)));
        }
        // A short block ends the loop whether the file ended or reading failed, hence the second
        // look at Failure() below.
        if (frames < block) break;
    }
    if (reader.Failure()) {
        result.Error = reader.Failure();
        return result;
    }
    result.Warnings = SoundFileWarningLines(reader.Warnings());
    result.Sound.SampleRate = reader.SampleRate();
    result.Sound.Channels = static_cast<std::uint16_t>(kept);
    return result;
}

void MixDownToMono(std::vector<float>& samples, std::uint16_t channels) {
    if (channels <= 1) return;
    const std::size_t frames = samples.size() / channels;
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += samples[f * channels + c];
        // Writing in place works because index f never passes f * channels, so no frame still to
        // be read is overwritten.
        samples[f] = static_cast<float>(sum / channels);
    }
    samples.resize(frames);
}

void RemoveDc(std::vector<float>& samples, std::uint16_t channels) {
    if (channels == 0 || samples.empty()) return;
    std::vector<double> sums;
    AddChannelSums(samples, channels, sums);
    SubtractMeans(samples, channels, sums, samples.size() / channels);
}

bool Resample(std::vector<float>& samples, std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz) {
    // These cases count as success with nothing to do, even when a rate is 0, so they come before
    // the zero-rate refusal.
    if (fromHz == toHz || channels == 0 || samples.empty()) return true;
    if (fromHz == 0 || toHz == 0) return false;
    TStreamResampler resampler(channels, fromHz, toHz);
    std::vector<float> out;
    // In blocks: handed the whole sound at once, the library would copy all of
    // it into its own buffer first.
    const std::size_t block = SoundFileBlockFrames(channels) * channels;
    // A block is a whole number of frames, so channels stay aligned between calls; the last one
    // may be shorter. Output gathers in out, which replaces samples only after Finish succeeds.
    for (std::size_t at = 0; at < samples.size(); at += block)
        if (!resampler.Feed(std::span(samples).subspan(at, std::min(block, samples.size() - at)), out)) return false;
    if (!resampler.Finish(out)) return false;
    samples = std::move(out);
    return true;
}

// Goes through the little-endian bytes that WriteInt16Le produces and joins each pair again: 0xFF,
// 0xFF becomes -1.
std::vector<std::int16_t> ToInt16(const std::vector<float>& samples, int keptBits, bool dither) {
    std::vector<std::uint8_t> bytes(2 * samples.size());
    WriteInt16Le(samples, keptBits, dither, bytes.data());
    std::vector<std::int16_t> out(samples.size());
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}

TPrepareResult PrepareSound(TSoundFile source, const TPrepareOptions& options, int keptBits, TDcOrder dcOrder) {
    TPrepareResult result;
    if (PrepareOptionsProblem(options)) {
        result.Error = TPrepareError::BadOptions;
        return result;
    }
    std::vector<float> samples = std::move(source.Samples);
    std::uint16_t channels = source.Channels;
    std::uint32_t rate = source.SampleRate;
    // Runs first, since one NaN would spread through the mix, the channel sums and the resampler.
    // The loop near the end adds to this count.
    result.Sound.Clipped = MakeFinite(samples);
    if (options.Mono && channels > 1) {
        MixDownToMono(samples, channels);
        channels = 1;
    }
    const bool rateChange = options.RateHz != 0 && options.RateHz != rate;
    // Without a rate change the mean is removed in the plain way, whatever dcOrder says.
    const bool dcAfter = options.RemoveDc && rateChange && dcOrder == TDcOrder::AfterRate;
    std::vector<double> sums;
    const std::uint64_t sourceFrames = channels ? samples.size() / channels : 0;
    // The sums must be taken here, as Resample replaces the source samples.
    if (dcAfter) AddChannelSums(samples, channels, sums);
    if (options.RemoveDc && !dcAfter) RemoveDc(samples, channels);
    if (rateChange) {
        if (!Resample(samples, channels, rate, options.RateHz)) {
            result.Error = TPrepareError::ResampleFailed;
            return result;
        }
        if (dcAfter) {
            // A constant 1.0 sent through the same resampler shows how much of a steady offset
            // survives at each output frame. Where it comes out as 0.5, a channel mean of 0.1
            // takes off 0.05.
            std::vector<float> response(sourceFrames, 1.0f);
            if (!Resample(response, 1, rate, options.RateHz)) {
                result.Error = TPrepareError::ResampleFailed;
                return result;
            }
            for (std::size_t f = 0; f < response.size() && f < samples.size() / channels; ++f)
                for (std::size_t c = 0; c < channels; ++c) {
                    float& s = samples[f * channels + c];
                    s = static_cast<float>(s - sums[c] / static_cast<double>(sourceFrames) * response[f]);
                }
        }
        rate = options.RateHz;
    }
    TKeptSamples kept;
    result.Error = LevelAndTrim(samples, channels, options, kept);
    if (result.Error) return result;
    // The limit applies after the trim, so a longer sound passes if enough of it is cut away.
    if (kept.Count() > kMaxPreparedSamples) {
        result.Error = TPrepareError::TooLong;
        return result;
    }
    const std::vector<float> keptSamples(samples.begin() + static_cast<std::ptrdiff_t>(kept.First),
                                         samples.begin() + static_cast<std::ptrdiff_t>(kept.End));
    result.Sound.Samples = ToInt16(keptSamples, keptBits, options.Dither);
    // Exactly 1.0 or -1.0 is not counted, nor is a loud sample outside the kept range.
    for (const float s : keptSamples)
        if (s > 1.0f || s < -1.0f) ++result.Sound.Clipped;
    result.Sound.SampleRate = rate;
    result.Sound.Channels = channels;
    return result;
}

std::vector<std::uint8_t> PreparedBytes(const TPreparedWave& prepared) {
    if (!prepared.Wave) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(prepared.Wave->Size()));
    // Shrinks the vector to the count ReadAt returns, so a short read leaves no zero bytes at the
    // end.
    bytes.resize(prepared.Wave->ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

std::vector<std::uint8_t> PreparedWaveBytes(const TPreparedSound& sound) {
    std::vector<std::uint8_t> bytes = EmptyPreparedWave(sound.Channels, sound.SampleRate, sound.Samples.size());
    // Samples are stored by index behind the 44-byte header, so the buffer must already have room
    // for all of them.
    std::size_t at = 44;
    for (const std::int16_t s : sound.Samples) {
        const auto u = static_cast<std::uint16_t>(s);
        bytes[at++] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[at++] = static_cast<std::uint8_t>(u >> 8);
    }
    return bytes;
}

std::vector<std::int16_t> PreparedWaveSamples(const std::vector<std::uint8_t>& wave) {
    // The test keeps the unsigned subtraction from wrapping for a wave shorter than its header. An
    // odd last byte is dropped: 49 bytes give 2 samples.
    std::vector<std::int16_t> out(wave.size() < 44 ? 0 : (wave.size() - 44) / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(wave[44 + 2 * i] | wave[45 + 2 * i] << 8);
    return out;
}
