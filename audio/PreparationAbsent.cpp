// The sound-file reader and the resampler in a build without their libraries
// (ZOVIRAVA_PREPARATION off): every file fails to open with a reason that says
// so, and the resampler refuses every rate. The sizes are those of the real
// resampler, so that callers size their buffers the same way.
#include <algorithm>
#include <cmath>

#include "audio/PrepareResampler.h"
#include "audio/SoundFileReader.h"

namespace {

TSoundFileError NotBuilt(const std::string& path) {
    return {TSoundFileErrorKind::CantOpen, TSoundFileReason::NotBuilt, path};
}

} // namespace

// Nothing is ever read through the library here; the type only has to be whole.
struct TSoundFileBlockReader::TVirtualFile {};

void TSoundFileBlockReader::TCloser::operator()(sf_private_tag*) const {}

std::size_t SoundFileBlockFrames(std::uint16_t channels) {
    return channels <= 2 ? kSoundFileBlockFrames : std::max<std::size_t>(1, kSoundFileBlockSamples / channels);
}

TSoundFileBlockReader::TSoundFileBlockReader(const std::string& path) : Path(path), Error(NotBuilt(path)) {}

TSoundFileBlockReader::TSoundFileBlockReader(TSourceReader&, const std::string& path)
    : Path(path), Error(NotBuilt(path)) {}

TSoundFileBlockReader::~TSoundFileBlockReader() = default;

std::size_t TSoundFileBlockReader::BlockFrames() const { return SoundFileBlockFrames(ChannelCount); }

std::size_t TSoundFileBlockReader::Read(float*, std::size_t) { return 0; }

TSoundFileWarnings TSoundFileBlockReader::Warnings() const { return {Path, std::nullopt, {}, 0}; }

TSoundFileError TooManySamplesError(const std::string& path) {
    return {TSoundFileErrorKind::Unsupported, TSoundFileReason::TooManySamples, path};
}

TSoundFileError NoSamplesError(const std::string& path) {
    return {TSoundFileErrorKind::NoSamples, TSoundFileReason::NoSamples, path};
}

// Without the library no coded format is recognised: such a file is refused
// as the wave reader finds it.
std::optional<std::string> SoundFormatName(TSourceReader&) { return std::nullopt; }

TSoundFileDescription DescribeSoundFile(TSourceReader&, const std::string& path) {
    TSoundFileDescription out;
    out.Error = NotBuilt(path);
    return out;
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
