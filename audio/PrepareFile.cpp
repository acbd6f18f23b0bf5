#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "audio/Prepare.h"
#include "audio/PrepareFinish.h"
#include "audio/PrepareResampler.h"

namespace {

constexpr std::size_t kBlock = kSoundFileBlockFrames;

// The sound as the steps after the rate change take it, and what the DC
// removal needs of the source.
struct TGathered {
    std::vector<float> Samples; // at the final rate and channels
    std::uint16_t Channels = 0;
    std::uint32_t Rate = 0;
    std::uint64_t SourceFrames = 0;
    std::vector<double> Sums; // of each channel before resampling, with the DC removal
};

// The mean of each frame's channels, as MixDownToMono takes it; out may be in.
void MixBlock(const float* in, std::size_t frames, std::size_t channels, float* out) {
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += in[f * channels + c];
        out[f] = static_cast<float>(sum / static_cast<double>(channels));
    }
}

// Room for the whole sound as the header announces it and for what one more
// block may add, so that the buffer is not moved (fresh memory is what costs
// most here).
void Reserve(std::vector<float>& samples, std::uint64_t frames, std::uint64_t blockFrames, std::size_t channels) {
    const std::uint64_t wanted = (frames + blockFrames) * channels;
    if (frames > 0 && wanted <= kMaxSoundFileSamples) samples.reserve(static_cast<std::size_t>(wanted));
}

// Reads the file block by block: each block made finite and mixed down, then
// kept as it is or fed to the resampler, whose output is kept.
std::optional<std::string> Gather(TSoundFileBlockReader& reader, const std::string& path,
                                  const TPrepareOptions& options, TGathered& out) {
    const std::size_t sourceChannels = reader.Channels();
    const bool mixing = options.Mono && sourceChannels > 1;
    out.Channels = mixing ? 1 : reader.Channels();
    const bool resampling = options.RateHz != 0 && options.RateHz != reader.SampleRate();
    out.Rate = resampling ? options.RateHz : reader.SampleRate();
    const std::size_t channels = out.Channels;
    std::vector<float>& samples = out.Samples;
    std::optional<TStreamResampler> resampler;
    // The most frames one block adds to what is kept (the resampler's room for
    // it, or its flush).
    std::uint64_t blockFrames = kBlock;
    if (resampling) {
        resampler.emplace(out.Channels, reader.SampleRate(), out.Rate);
        if (!resampler->Ok()) return PrepareErrorMessage(TPrepareError::ResampleFailed, path, options);
        blockFrames =
            std::max(TStreamResampler::RoomFor(kBlock, reader.SampleRate(), out.Rate), TStreamResampler::kFlushRoom);
        Reserve(samples, ResampledFrames(reader.FramesHint(), reader.SampleRate(), out.Rate), blockFrames, channels);
    } else {
        Reserve(samples, reader.FramesHint(), blockFrames, channels);
    }
    // Without mixing or resampling the blocks are read where they stay.
    const bool direct = !mixing && !resampling;
    std::vector<float> chunk(direct ? 0 : kBlock * sourceChannels);
    for (;;) {
        const std::size_t at = samples.size();
        if (at + blockFrames * channels > kMaxSoundFileSamples) return TooManySamplesError(path).Message;
        if (direct) samples.resize(at + kBlock * channels);
        float* block = direct ? samples.data() + at : chunk.data();
        const std::size_t frames = reader.Read(block, kBlock);
        MakeFinite(std::span(block, frames * sourceChannels));
        out.SourceFrames += frames;
        float* kept = block;
        if (mixing && !resampling) {
            samples.resize(at + frames);
            kept = samples.data() + at;
        }
        if (mixing) MixBlock(block, frames, sourceChannels, kept);
        const std::span<const float> keptSamples(kept, frames * channels);
        if (options.RemoveDc) AddChannelSums(keptSamples, out.Channels, out.Sums);
        if (resampling && !resampler->Feed(keptSamples, samples)) break;
        if (direct) samples.resize(at + frames * channels);
        if (frames < kBlock) break;
    }
    if (reader.Failure()) return reader.Failure()->Message;
    if (out.SourceFrames == 0) return NoSamplesError(path).Message;
    if (resampling && !resampler->Finish(samples))
        return PrepareErrorMessage(TPrepareError::ResampleFailed, path, options);
    return std::nullopt;
}

// Removes each channel's mean of the source from the resampled sound. The
// resampler is linear: resampling x - m gives what resampling x gives, less m
// times what resampling a constant 1 gives. That response is 1 except near the
// start and the end, where the filter reaches past the sound; subtracting m
// alone would leave steps there that removing the mean before resampling (as
// PrepareSound does) never makes. The response is made here, block by block,
// once the means are known.
bool RemoveDcAfterResampling(TGathered& sound, std::uint32_t sourceRate) {
    const std::size_t channels = sound.Channels;
    std::vector<double> means(channels);
    for (std::size_t c = 0; c < channels; ++c) means[c] = sound.Sums[c] / static_cast<double>(sound.SourceFrames);
    TStreamResampler unit(1, sourceRate, sound.Rate);
    const std::vector<float> ones(kBlock, 1.0f);
    std::vector<float> response;
    const std::size_t frames = sound.Samples.size() / channels;
    std::size_t at = 0; // the next frame to correct
    const auto subtract = [&] {
        for (std::size_t i = 0; i < response.size() && at < frames; ++i, ++at)
            for (std::size_t c = 0; c < channels; ++c) {
                float& s = sound.Samples[at * channels + c];
                s = static_cast<float>(s - means[c] * response[i]);
            }
        response.clear();
    };
    for (std::uint64_t left = sound.SourceFrames; left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, kBlock));
        if (!unit.Feed(std::span(ones).first(n), response)) return false;
        subtract();
        left -= n;
    }
    if (!unit.Finish(response)) return false;
    subtract();
    return true;
}

} // namespace

TPreparedWave PrepareSoundFile(const std::string& path, const TPrepareOptions& options, int keptBits) {
    TPreparedWave result;
    if (PrepareOptionsProblem(options)) {
        result.Error = PrepareErrorMessage(TPrepareError::BadOptions, path, options);
        return result;
    }
    TSoundFileBlockReader reader(path);
    if (reader.Failure()) {
        result.Error = reader.Failure()->Message;
        return result;
    }
    TGathered sound;
    result.Error = Gather(reader, path, options, sound);
    if (result.Error) return result;

    if (options.RemoveDc) {
        if (sound.Rate == reader.SampleRate()) {
            SubtractMeans(sound.Samples, sound.Channels, sound.Sums, sound.SourceFrames);
        } else if (!RemoveDcAfterResampling(sound, reader.SampleRate())) {
            result.Error = PrepareErrorMessage(TPrepareError::ResampleFailed, path, options);
            return result;
        }
    }
    TKeptSamples kept;
    std::optional<TPrepareError> error = LevelAndTrim(sound.Samples, sound.Channels, options, kept);
    if (!error && kept.Count() > kMaxPreparedSamples) error = TPrepareError::TooLong;
    if (error) {
        result.Error = PrepareErrorMessage(*error, path, options);
        return result;
    }
    result.Bytes = EmptyPreparedWave(sound.Channels, sound.Rate, kept.Count());
    WriteInt16Le(std::span(sound.Samples).subspan(kept.First, kept.Count()), keptBits, options.Dither,
                 result.Bytes.data() + 44);
    return result;
}
