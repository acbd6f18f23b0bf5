#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "audio/Prepare.h"
#include "audio/PrepareFinish.h"
#include "audio/CanonicalWaveView.h"
#include "audio/PrepareResampler.h"

namespace {

TPrepareFailure Unreadable(const TSoundFileError& error) { return {TPrepareError::Unreadable, error}; }

// The sound as the steps after the rate change take it, and what the DC
// removal needs of the source.
struct TGathered {
    std::vector<float> Samples; // at the final rate and channels
    std::uint16_t Channels = 0;
    std::uint32_t Rate = 0;
    std::uint64_t SourceFrames = 0;
    std::vector<double> Sums; // of each channel before resampling, with the DC removal
};

// The mean of each frame's channels; out may be in.
void MixBlock(const float* in, std::size_t frames, std::size_t channels, float* out) {
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += in[f * channels + c];
        out[f] = static_cast<float>(sum / static_cast<double>(channels));
    }
}

// Room for the whole sound as the header announces it and for what one more
// block may add, so that the buffer is not moved (fresh memory is what costs
// most here). A header may claim anything: beyond what a file of its size
// could plausibly hold, the buffer grows as the sound arrives instead.
void Reserve(std::vector<float>& samples, std::uint64_t frames, std::uint64_t blockFrames, std::size_t channels,
             std::uint64_t sourceBytes) {
    constexpr std::uint64_t kMostSamplesPerByte = 64;
    const std::uint64_t wanted = (frames + blockFrames) * channels;
    if (frames > 0 && wanted <= kMaxSoundFileSamples && wanted <= sourceBytes * kMostSamplesPerByte)
        samples.reserve(static_cast<std::size_t>(wanted));
}

// Resamples interleaved frames one channel at a time with a mono resampler,
// which gives what one resampler of all channels gives (the library treats
// channels apart) with the state of one channel only.
bool ResampleEachChannel(std::vector<float>& samples, std::uint16_t channels, std::uint32_t fromHz,
                         std::uint32_t toHz) {
    const std::size_t frames = samples.size() / channels;
    const auto outFrames = static_cast<std::size_t>(ResampledFrames(frames, fromHz, toHz));
    std::vector<float> out(outFrames * channels);
    std::vector<float> in, made;
    for (std::size_t c = 0; c < channels; ++c) {
        TStreamResampler resampler(1, fromHz, toHz);
        made.clear();
        for (std::size_t at = 0; at < frames; at += kSoundFileBlockFrames) {
            const std::size_t n = std::min(kSoundFileBlockFrames, frames - at);
            in.resize(n);
            for (std::size_t f = 0; f < n; ++f) in[f] = samples[(at + f) * channels + c];
            if (!resampler.Feed(in, made)) return false;
        }
        if (!resampler.Finish(made) || made.size() != outFrames) return false;
        for (std::size_t f = 0; f < outFrames; ++f) out[f * channels + c] = made[f];
    }
    samples = std::move(out);
    return true;
}

// Reads the file block by block: each block made finite and mixed down, then
// kept as it is or fed to the resampler, whose output is kept.
std::optional<TPrepareFailure> Gather(TSoundFileBlockReader& reader, std::uint64_t sourceBytes,
                                  const std::string& path, const TPrepareOptions& options, TGathered& out) {
    const std::size_t blockFrames = reader.BlockFrames();
    const std::size_t sourceChannels = reader.Channels();
    const bool mixing = options.Mono && sourceChannels > 1;
    out.Channels = mixing ? 1 : reader.Channels();
    const bool rateChange = options.RateHz != 0 && options.RateHz != reader.SampleRate();
    out.Rate = rateChange ? options.RateHz : reader.SampleRate();
    const std::size_t channels = out.Channels;
    // The resampler keeps about 160 KB of state a channel: beyond a stereo
    // pair the sound is gathered at its own rate and resampled one channel
    // at a time afterwards, so that memory follows what the file holds.
    const bool eachChannel = rateChange && channels > 2;
    const bool resampling = rateChange && !eachChannel;
    std::vector<float>& samples = out.Samples;
    std::optional<TStreamResampler> resampler;
    if (resampling) {
        resampler.emplace(out.Channels, reader.SampleRate(), out.Rate);
        if (!resampler->Ok()) return TPrepareFailure{TPrepareError::ResampleFailed};
        const std::uint64_t added =
            std::max(TStreamResampler::RoomFor(blockFrames, reader.SampleRate(), out.Rate), TStreamResampler::kFlushRoom);
        Reserve(samples, ResampledFrames(reader.FramesHint(), reader.SampleRate(), out.Rate), added, channels,
                sourceBytes);
    } else {
        Reserve(samples, reader.FramesHint(), blockFrames, channels, sourceBytes);
    }
    // Without mixing or resampling the blocks are read where they stay.
    const bool direct = !mixing && !resampling;
    std::vector<float> chunk(direct ? 0 : blockFrames * sourceChannels);
    for (;;) {
        const std::size_t at = samples.size();
        if (direct && at + blockFrames * channels > kMaxSoundFileSamples) return Unreadable(TooManySamplesError(path));
        if (direct) samples.resize(at + blockFrames * channels);
        float* block = direct ? samples.data() + at : chunk.data();
        const std::size_t frames = reader.Read(block, blockFrames);
        // What the block adds once resampled, from the frames it holds: a
        // short sound taken to a far higher rate is long only when it is.
        if (resampling &&
            at + TStreamResampler::RoomFor(frames, reader.SampleRate(), out.Rate) * channels > kMaxSoundFileSamples)
            return Unreadable(TooManySamplesError(path));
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
        if (frames < blockFrames) break;
    }
    if (reader.Failure()) return Unreadable(*reader.Failure());
    if (out.SourceFrames == 0) return Unreadable(NoSamplesError(path));
    if (resampling && ResampledFrames(out.SourceFrames, reader.SampleRate(), out.Rate) * channels > kMaxSoundFileSamples)
        return Unreadable(TooManySamplesError(path));
    if (resampling && !resampler->Finish(samples))
        return TPrepareFailure{TPrepareError::ResampleFailed};
    if (eachChannel) {
        if (ResampledFrames(out.SourceFrames, reader.SampleRate(), out.Rate) * channels > kMaxSoundFileSamples)
            return Unreadable(TooManySamplesError(path));
        if (!ResampleEachChannel(samples, out.Channels, reader.SampleRate(), out.Rate))
            return TPrepareFailure{TPrepareError::ResampleFailed};
    }
    return std::nullopt;
}

// Removes each channel's mean of the source from the resampled sound. The
// resampler is linear: resampling x - m gives what resampling x gives, less m
// times what resampling a constant 1 gives. That response is 1 except near the
// start and the end, where the filter reaches past the sound; subtracting m
// alone would leave steps there that removing the mean before resampling
// never makes. The response is made here, block by block,
// once the means are known.
bool RemoveDcAfterResampling(TGathered& sound, std::uint32_t sourceRate) {
    const std::size_t channels = sound.Channels;
    std::vector<double> means(channels);
    for (std::size_t c = 0; c < channels; ++c) means[c] = sound.Sums[c] / static_cast<double>(sound.SourceFrames);
    TStreamResampler unit(1, sourceRate, sound.Rate);
    constexpr std::size_t kBlock = kSoundFileBlockFrames;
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

TPreparedWave PrepareSoundFile(TSourceReader& source, const std::string& path, const TPrepareOptions& options,
                               int keptBits) {
    TPreparedWave result;
    if (const std::optional<TPrepareOptionsProblem> problem = PrepareOptionsProblem(options)) {
        result.Error = TPrepareFailure{TPrepareError::BadOptions, std::nullopt, problem};
        return result;
    }
    // A wave the wave reader makes sense of is handed over as the canonical
    // wave of what it read, so that both ways accept the same waves.
    std::optional<TCanonicalWaveView> canonical = CanonicalWaveView(source);
    TSourceReader& bytes = canonical ? static_cast<TSourceReader&>(*canonical) : source;
    TSoundFileBlockReader reader(bytes, path);
    if (reader.Failure()) {
        result.Error = Unreadable(*reader.Failure());
        return result;
    }
    TGathered sound;
    result.Error = Gather(reader, bytes.Size(), path, options, sound);
    if (result.Error) return result;
    result.Warnings = reader.Warnings();

    if (options.RemoveDc) {
        if (sound.Rate == reader.SampleRate()) {
            SubtractMeans(sound.Samples, sound.Channels, sound.Sums, sound.SourceFrames);
        } else if (!RemoveDcAfterResampling(sound, reader.SampleRate())) {
            result.Error = TPrepareFailure{TPrepareError::ResampleFailed};
            return result;
        }
    }
    TKeptSamples kept;
    std::optional<TPrepareError> error = LevelAndTrim(sound.Samples, sound.Channels, options, kept);
    if (!error && kept.Count() > kMaxPreparedSamples) error = TPrepareError::TooLong;
    if (error) {
        result.Error = TPrepareFailure{*error};
        return result;
    }
    result.Bytes = EmptyPreparedWave(sound.Channels, sound.Rate, kept.Count());
    result.Clipped = WriteInt16Le(std::span(sound.Samples).subspan(kept.First, kept.Count()), keptBits,
                                               options.Dither, result.Bytes.data() + 44);
    return result;
}

TPreparedWave PrepareSoundFile(const std::string& path, const TPrepareOptions& options, int keptBits) {
    std::unique_ptr<TFileSource> source = OpenSourceFile(path);
    if (!source) {
        TPreparedWave result;
        result.Error = Unreadable(TSoundFileBlockReader(path).Failure().value_or(NoSamplesError(path)));
        return result;
    }
    return PrepareSoundFile(*source, path, options, keptBits);
}
