#include "audio/PreparePasses.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "audio/PrepareFinish.h"
#include "audio/PrepareResampler.h"

namespace {

// Frames a pass takes at once: as many samples as a read of the file, so
// that a block stays small whatever the channel count.
std::size_t PassFrames(std::size_t channels) { return SoundFileBlockFrames(static_cast<std::uint16_t>(channels)); }

// Calls take(first, block) for each block of frames [first, end) read from
// the sound, in order; what take leaves in the block is written back when
// write is set.
template <class TTake>
void EachBlock(TGathered& sound, std::uint64_t first, std::uint64_t end, bool write, TPrepareSteps& steps,
               TTake take) {
    const std::size_t channels = sound.Channels, blockFrames = PassFrames(channels);
    std::vector<float> block(blockFrames * channels);
    for (std::uint64_t at = first; at < end; at += blockFrames) {
        steps.At(at - first, end - first);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(blockFrames, end - at));
        const std::span<float> samples = std::span(block).first(n * channels);
        ReadFloats(sound.Samples, at * channels, samples);
        take(at, samples);
        if (write) WriteFloats(sound.Samples, at * channels, samples);
    }
}

// A sample on the final level: the factor's product rounded to a float, as
// an in-place step on the float samples gives it.
float Leveled(float s, std::optional<double> factor) { return factor ? static_cast<float>(s * *factor) : s; }

} // namespace

bool RemoveDc(TGathered& sound, TPrepareSteps& steps) {
    const std::size_t channels = sound.Channels;
    if (sound.Rate == sound.SourceRate) {
        EachBlock(sound, 0, sound.Frames(), true, steps, [&](std::uint64_t, std::span<float> samples) {
            SubtractMeans(samples, sound.Channels, sound.Sums, sound.SourceFrames);
        });
        return true;
    }
    std::vector<double> means(channels);
    for (std::size_t c = 0; c < channels; ++c) means[c] = sound.Sums[c] / static_cast<double>(sound.SourceFrames);
    // The response to a constant 1, made as far as each block needs it.
    TStreamResampler unit(1, sound.SourceRate, sound.Rate);
    const std::vector<float> ones(kSoundFileBlockFrames, 1.0f);
    std::vector<float> response;
    std::size_t used = 0; // of response, by the blocks before
    std::uint64_t left = sound.SourceFrames; // ones still to feed
    bool finished = false, ok = true;
    EachBlock(sound, 0, sound.Frames(), true, steps, [&](std::uint64_t, std::span<float> samples) {
        const std::size_t frames = samples.size() / channels;
        response.erase(response.begin(), response.begin() + static_cast<std::ptrdiff_t>(used));
        used = 0;
        while (ok && response.size() < frames && !finished) {
            if (left == 0) {
                ok = unit.Finish(response);
                finished = true;
                break;
            }
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(left, ones.size()));
            ok = unit.Feed(std::span(ones).first(n), response);
            left -= n;
        }
        // Frames beyond the response (none when the resampler keeps its
        // length) stay as they are.
        const std::size_t corrected = std::min(frames, response.size());
        for (std::size_t i = 0; i < corrected; ++i)
            for (std::size_t c = 0; c < channels; ++c) {
                float& s = samples[i * channels + c];
                s = static_cast<float>(s - means[c] * response[i]);
            }
        used = corrected;
    });
    if (ok && !finished) ok = unit.Finish(response);
    return ok;
}

std::optional<double> LevelFactor(TGathered& sound, const TPrepareOptions& options, TPrepareSteps& steps) {
    if (options.GainDb) return DbfsToAmplitude(*options.GainDb);
    if (!options.NormalizeDbfs) return std::nullopt;
    double peak = 0;
    EachBlock(sound, 0, sound.Frames(), false, steps, [&](std::uint64_t, std::span<float> samples) {
        for (const float s : samples) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    });
    if (peak == 0) return std::nullopt;
    return DbfsToAmplitude(*options.NormalizeDbfs) / peak;
}

TKeptFrames AudibleFrames(TGathered& sound, std::optional<double> factor, double thresholdDbfs,
                          TPrepareSteps& steps) {
    const float level = static_cast<float>(DbfsToAmplitude(thresholdDbfs));
    const std::size_t channels = sound.Channels, blockFrames = PassFrames(channels);
    const std::uint64_t frames = sound.Frames();
    std::vector<float> block(blockFrames * channels);
    // The frame of the block that is audible, first or last; nothing when none is.
    std::uint64_t scanned = 0; // frames looked at, from both ends
    const auto audibleIn = [&](std::uint64_t at, std::size_t n, bool last) -> std::optional<std::uint64_t> {
        steps.At(scanned, frames);
        scanned += n;
        ReadFloats(sound.Samples, at * channels, std::span(block).first(n * channels));
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t f = last ? n - 1 - k : k;
            for (std::size_t c = 0; c < channels; ++c)
                if (std::fabs(Leveled(block[f * channels + c], factor)) >= level) return at + f;
        }
        return std::nullopt;
    };
    TKeptFrames kept{frames, frames};
    for (std::uint64_t at = 0; at < frames; at += blockFrames)
        if (const auto f = audibleIn(at, static_cast<std::size_t>(std::min<std::uint64_t>(blockFrames, frames - at)), false)) {
            kept.First = *f;
            break;
        }
    if (kept.First == frames) return kept;
    // From the end back to the first audible frame, which is audible.
    for (std::uint64_t end = frames; end > kept.First;) {
        const std::uint64_t at = std::max(kept.First, end - std::min<std::uint64_t>(end, blockFrames));
        if (const auto f = audibleIn(at, static_cast<std::size_t>(end - at), true)) {
            kept.End = *f + 1;
            break;
        }
        end = at;
    }
    return kept;
}

std::uint64_t WritePreparedWave(TGathered& sound, std::optional<double> factor, TKeptFrames kept, int keptBits,
                                bool dither, TScratchSource& out, TPrepareSteps& steps) {
    std::uint8_t header[44];
    PreparedWaveHeader(sound.Channels, sound.Rate, (kept.End - kept.First) * sound.Channels, header);
    out.Append(header, sizeof header);
    TSampleRounder rounder(keptBits, dither);
    std::uint64_t clipped = 0;
    std::vector<std::uint8_t> bytes;
    EachBlock(sound, kept.First, kept.End, false, steps, [&](std::uint64_t, std::span<float> samples) {
        for (float& s : samples) s = Leveled(s, factor);
        bytes.resize(samples.size() * 2);
        clipped += rounder.Write(samples, bytes.data());
        out.Append(bytes.data(), bytes.size());
    });
    return clipped;
}
