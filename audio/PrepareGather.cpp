#include "audio/PrepareGather.h"

#include <algorithm>
#include <span>

#include "audio/PrepareFinish.h"
#include "audio/PrepareResampler.h"

namespace {

TPrepareFailure Unreadable(const TSoundFileError& error) { return {TPrepareError::Unreadable, error}; }

// The mean of each frame's channels; out may be in.
void MixBlock(const float* in, std::size_t frames, std::size_t channels, float* out) {
    for (std::size_t f = 0; f < frames; ++f) {
        double sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += in[f * channels + c];
        out[f] = static_cast<float>(sum / static_cast<double>(channels));
    }
}

// Resamples the interleaved frames of in one channel at a time with a mono
// resampler, which gives what one resampler of all channels gives (the
// library treats channels apart) with the state of one channel only. Each
// channel's frames go to a store of their own, then all are interleaved
// into out.
bool ResampleEachChannel(TScratchSource& in, std::uint64_t frames, std::uint16_t channels, std::uint32_t fromHz,
                         std::uint32_t toHz, TScratchSource& out, TPrepareSteps& steps) {
    const std::uint64_t outFrames = ResampledFrames(frames, fromHz, toHz);
    // As many samples a block as a read of the file, whatever the channel count.
    const std::size_t blockFrames = SoundFileBlockFrames(channels);
    std::vector<float> block(blockFrames * channels), mono(blockFrames), made;
    TScratchSource planar; // channel after channel, outFrames each
    for (std::size_t c = 0; c < channels; ++c) {
        TStreamResampler resampler(1, fromHz, toHz);
        std::uint64_t madeFrames = 0;
        for (std::uint64_t at = 0; at < frames; at += blockFrames) {
            steps.At(c * frames + at, channels * frames);
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(blockFrames, frames - at));
            ReadFloats(in, at * channels, std::span(block).first(n * channels));
            for (std::size_t f = 0; f < n; ++f) mono[f] = block[f * channels + c];
            made.clear();
            if (!resampler.Feed(std::span(mono).first(n), made)) return false;
            madeFrames += made.size();
            AppendFloats(planar, made);
        }
        made.clear();
        if (!resampler.Finish(made)) return false;
        AppendFloats(planar, made);
        madeFrames += made.size();
        // Finish takes off what went beyond the length, which may lie in
        // frames already stored.
        if (madeFrames < outFrames) return false;
        planar.Truncate((c + 1) * outFrames * sizeof(float));
    }
    for (std::uint64_t at = 0; at < outFrames; at += blockFrames) {
        steps.At(channels * frames, channels * frames);
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(blockFrames, outFrames - at));
        for (std::size_t c = 0; c < channels; ++c) {
            ReadFloats(planar, c * outFrames + at, std::span(mono).first(n));
            for (std::size_t f = 0; f < n; ++f) block[f * channels + c] = mono[f];
        }
        AppendFloats(out, std::span(block).first(n * channels));
    }
    return true;
}

} // namespace

std::optional<TPrepareFailure> Gather(TSoundFileBlockReader& reader, const std::string& path,
                                      const TPrepareOptions& options, TGathered& out, TPrepareSteps& steps) {
    const std::size_t blockFrames = reader.BlockFrames();
    const std::size_t sourceChannels = reader.Channels();
    const bool mixing = options.Mono && sourceChannels > 1;
    out.Channels = mixing ? 1 : reader.Channels();
    out.SourceRate = reader.SampleRate();
    const bool rateChange = options.RateHz != 0 && options.RateHz != reader.SampleRate();
    out.Rate = rateChange ? options.RateHz : reader.SampleRate();
    const std::size_t channels = out.Channels;
    // The resampler keeps about 160 KB of state a channel: beyond a stereo
    // pair the sound is gathered at its own rate and resampled one channel
    // at a time afterwards.
    const bool eachChannel = rateChange && channels > 2;
    const bool resampling = rateChange && !eachChannel;
    // Reading, then resampling each channel, a unit each; else reading both.
    steps.Begin(eachChannel ? 1 : 2);
    std::optional<TStreamResampler> resampler;
    if (resampling) {
        resampler.emplace(out.Channels, reader.SampleRate(), out.Rate);
        if (!resampler->Ok()) return TPrepareFailure{TPrepareError::ResampleFailed};
    }
    std::optional<TScratchSource> sourceRate; // the sound at its own rate, to resample each channel
    if (eachChannel) sourceRate.emplace();
    TScratchSource& store = eachChannel ? *sourceRate : out.Samples;
    const bool direct = !mixing && !resampling;
    std::vector<float> block(blockFrames * sourceChannels), made;
    std::uint64_t count = 0; // samples in store
    for (;;) {
        steps.At(out.SourceFrames, reader.FramesHint());
        if (direct && count + blockFrames * channels > kMaxSoundFileSamples)
            return Unreadable(TooManySamplesError(path));
        const std::size_t frames = reader.Read(block.data(), blockFrames);
        // What the block adds once resampled, from the frames it holds: a
        // short sound taken to a far higher rate is long only when it is.
        if (resampling &&
            count + TStreamResampler::RoomFor(frames, reader.SampleRate(), out.Rate) * channels > kMaxSoundFileSamples)
            return Unreadable(TooManySamplesError(path));
        out.Infinite += MakeFinite(std::span(block).first(frames * sourceChannels));
        out.SourceFrames += frames;
        if (mixing) MixBlock(block.data(), frames, sourceChannels, block.data());
        const std::span<const float> kept(block.data(), frames * channels);
        if (steps.Control().Read && frames > 0)
            steps.Control().Read(kept, static_cast<int>(channels), reader.SampleRate(), reader.FramesHint());
        if (options.RemoveDc) AddChannelSums(kept, out.Channels, out.Sums);
        if (resampling) {
            made.clear();
            const bool fed = resampler->Feed(kept, made);
            AppendFloats(store, made);
            count += made.size();
            if (!fed) break;
        } else {
            AppendFloats(store, kept);
            count += kept.size();
        }
        if (frames < blockFrames) break;
    }
    if (reader.Failure()) return Unreadable(*reader.Failure());
    if (out.SourceFrames == 0) return Unreadable(NoSamplesError(path));
    const std::uint64_t finalFrames = ResampledFrames(out.SourceFrames, reader.SampleRate(), out.Rate);
    if (rateChange && finalFrames * channels > kMaxSoundFileSamples) return Unreadable(TooManySamplesError(path));
    if (resampling) {
        made.clear();
        if (!resampler->Finish(made)) return TPrepareFailure{TPrepareError::ResampleFailed};
        AppendFloats(store, made);
        count += made.size();
        // Finish takes off what went beyond the length the rates imply, which
        // may lie in blocks already stored.
        count = std::min<std::uint64_t>(count, finalFrames * channels);
        store.Truncate(count * sizeof(float));
    }
    if (eachChannel) {
        steps.Begin(1);
        if (!ResampleEachChannel(*sourceRate, out.SourceFrames, out.Channels, reader.SampleRate(), out.Rate,
                                 out.Samples, steps))
            return TPrepareFailure{TPrepareError::ResampleFailed};
        count = finalFrames * channels;
    }
    out.Count = count;
    return std::nullopt;
}
