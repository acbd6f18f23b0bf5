#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct soxr; // the resampler library's handle (soxr_t)

// The preparation's resampler: interleaved float frames fed block by block at
// the library's high-quality setting, on one thread. The output does not
// depend on how the input is cut into blocks, and equals the library's
// one-shot conversion of the whole sound wherever that one consumes all of
// its input.
class TStreamResampler {
public:
    TStreamResampler(std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz);
    ~TStreamResampler();
    TStreamResampler(const TStreamResampler&) = delete;
    TStreamResampler& operator=(const TStreamResampler&) = delete;

    // The most frames Feed appends for frames frames, and Finish at once.
    static std::size_t RoomFor(std::size_t frames, std::uint32_t fromHz, std::uint32_t toHz);
    static constexpr std::size_t kFlushRoom = 4096;

    // False when the resampler refused the rates or a block.
    bool Ok() const { return Resampler != nullptr && !Failed; }
    // Appends to out what the frames give so far.
    bool Feed(std::span<const float> frames, std::vector<float>& out);
    // Appends the rest, so that all output comes to the length the rates imply
    // for all frames fed (ResampledFrames): what goes beyond is taken off the
    // end of out, silence fills up to it.
    bool Finish(std::vector<float>& out);

private:
    // Frames appended; in null flushes.
    std::size_t Process(const float* in, std::size_t frames, std::size_t room, std::vector<float>& out);

    soxr* Resampler = nullptr;
    std::uint16_t ChannelCount;
    std::uint32_t From, To;
    std::uint64_t FramesIn = 0;
    std::uint64_t FramesOut = 0;
    bool Failed = false;
};

// The frames a sound of frames frames has at the new rate: the exact ratio
// rounded, and at least one, so that a sound, however short, does not vanish.
std::uint64_t ResampledFrames(std::uint64_t frames, std::uint32_t fromHz, std::uint32_t toHz);
