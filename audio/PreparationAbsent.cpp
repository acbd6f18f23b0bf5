// The sound-file reader and the resampler in a build without their libraries
// (ZOVIRAVA_PREPARATION off): every file fails to open with a reason that says
// so, and the resampler refuses every rate. The sizes are those of the real
// resampler, so that callers size their buffers the same way.
#include <algorithm>
#include <cmath>

#include "audio/PrepareResampler.h"
#include "audio/SoundFileReader.h"

namespace {

TSoundFileError MakeError(TSoundFileErrorKind kind, const std::string& path, const std::string& reason) {
    return {kind, "Can't read \"" + path + "\": " + reason + "."};
}

TSoundFileError NotBuilt(const std::string& path) {
    return MakeError(TSoundFileErrorKind::CantOpen, path, "this build has no sound-file library");
}

} // namespace

void TSoundFileBlockReader::TCloser::operator()(sf_private_tag*) const {}

TSoundFileBlockReader::TSoundFileBlockReader(const std::string& path) : Path(path), Error(NotBuilt(path)) {}

TSoundFileBlockReader::~TSoundFileBlockReader() = default;

std::size_t TSoundFileBlockReader::Read(float*, std::size_t) { return 0; }

TSoundFileError TooManySamplesError(const std::string& path) {
    return MakeError(TSoundFileErrorKind::Unsupported, path, "it holds too many samples");
}

TSoundFileError NoSamplesError(const std::string& path) {
    return MakeError(TSoundFileErrorKind::NoSamples, path, "it holds no samples");
}

TSoundFileResult ReadSoundFile(const std::string& path, bool) {
    TSoundFileResult result;
    result.Error = NotBuilt(path);
    return result;
}

TSoundFileDescription DescribeSoundFile(const std::string& path) {
    TSoundFileDescription out;
    out.Error = NotBuilt(path);
    return out;
}

std::uint64_t ResampledFrames(std::uint64_t frames, std::uint32_t fromHz, std::uint32_t toHz) {
    if (fromHz == 0) return 0;
    return std::max<std::uint64_t>(1, (frames * toHz + fromHz / 2) / fromHz);
}

TStreamResampler::TStreamResampler(std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz)
    : ChannelCount(channels), From(fromHz), To(toHz) {}

TStreamResampler::~TStreamResampler() = default;

std::size_t TStreamResampler::RoomFor(std::size_t frames, std::uint32_t fromHz, std::uint32_t toHz) {
    return static_cast<std::size_t>(std::ceil(static_cast<double>(frames) * toHz / fromHz)) + 64;
}

bool TStreamResampler::Feed(std::span<const float>, std::vector<float>&) { return false; }

bool TStreamResampler::Finish(std::vector<float>&) { return false; }
