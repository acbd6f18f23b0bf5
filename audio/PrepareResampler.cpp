#include "audio/PrepareResampler.h"

#include <algorithm>
#include <cmath>

#include <soxr.h>

std::uint64_t ResampledFrames(std::uint64_t frames, std::uint32_t fromHz, std::uint32_t toHz) {
    if (fromHz == 0) return 0;
    // No overflow: a sound file's frames stay far below 2^64 / 384000.
    return std::max<std::uint64_t>(1, (frames * toHz + fromHz / 2) / fromHz);
}

TStreamResampler::TStreamResampler(std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz)
    : ChannelCount(channels), From(fromHz), To(toHz) {
    if (channels == 0 || fromHz == 0 || toHz == 0) return;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    // One thread: the library's threads only split the channels, and on a
    // busy machine their start for every block costs far more than it saves.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    Resampler = soxr_create(fromHz, toHz, channels, &error, &io, &quality, &runtime);
    if (error) {
        soxr_delete(Resampler);
        Resampler = nullptr;
    }
}

TStreamResampler::~TStreamResampler() { soxr_delete(Resampler); }

std::size_t TStreamResampler::RoomFor(std::size_t frames, std::uint32_t fromHz, std::uint32_t toHz) {
    // The library takes no more input than the room it is given for output
    // implies, so the room is what the block gives and a little more; what it
    // holds back comes with the next call.
    return static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * toHz / fromHz)) + 64;
}

std::size_t TStreamResampler::Process(const float* in, std::size_t frames, std::size_t room, std::vector<float>& out) {
    const std::size_t at = out.size();
    out.resize(at + room * ChannelCount);
    std::size_t used = 0, made = 0;
    const soxr_error_t error = soxr_process(Resampler, in, frames, &used, out.data() + at, room, &made);
    out.resize(at + made * ChannelCount);
    FramesOut += made;
    if (error || used != frames) Failed = true;
    return made;
}

bool TStreamResampler::Feed(std::span<const float> frames, std::vector<float>& out) {
    if (!Ok()) return false;
    const std::size_t count = frames.size() / ChannelCount;
    if (count == 0) return true;
    FramesIn += count;
    Process(frames.data(), count, RoomFor(count, From, To), out);
    return Ok();
}

bool TStreamResampler::Finish(std::vector<float>& out) {
    if (!Ok()) return false;
    // Without input the library flushes: the frames its filter still holds.
    while (Ok() && Process(nullptr, 0, kFlushRoom, out) > 0) {}
    if (!Ok()) return false;
    const std::uint64_t wanted = ResampledFrames(FramesIn, From, To);
    if (FramesOut > wanted) {
        const std::uint64_t extra = std::min<std::uint64_t>(FramesOut - wanted, out.size() / ChannelCount);
        out.resize(out.size() - static_cast<std::size_t>(extra) * ChannelCount);
    } else {
        out.resize(out.size() + static_cast<std::size_t>(wanted - FramesOut) * ChannelCount, 0.0f);
    }
    FramesOut = wanted;
    return true;
}
