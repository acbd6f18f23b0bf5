#include "audio/SoundFileReader.h"

#include <cstdio>
#include <limits>
#include <memory>

#ifdef _WIN32
#define ENABLE_SNDFILE_WINDOWS_PROTOTYPES 1
#include "base/Paths.h"
#include <windows.h>
#endif
#include <sndfile.h>

#include "audio/SampleRateProblem.h"

namespace {

struct TSndFileCloser {
    void operator()(SNDFILE* f) const {
        if (f) sf_close(f);
    }
};
using TSndFilePtr = std::unique_ptr<SNDFILE, TSndFileCloser>;

// The library's reason as one line without a final full stop, so that it can
// stand inside our sentence.
std::string OneLine(const char* reason) {
    std::string out;
    for (const char* p = reason ? reason : ""; *p; ++p) {
        const char c = *p;
        if (c == '\n' || c == '\r' || c == '\t') {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
    // "System error : No such file" reads better without the blank before ':'.
    for (std::size_t at; (at = out.find(" : ")) != std::string::npos;) out.erase(at, 1);
    return out.empty() ? "unknown error" : out;
}

TSoundFileError MakeError(TSoundFileErrorKind kind, const std::string& path, const std::string& reason) {
    return {kind, "Can't read \"" + path + "\": " + reason + "."};
}

// Why the library could not open the file, in terms of the file where we can.
std::string OpenFailureReason(const std::string& path) {
    if (const std::optional<std::string> rate = WaveSampleRateProblem(path)) return *rate;
    return OneLine(sf_strerror(nullptr));
}

TSndFilePtr Open(const std::string& path, SF_INFO& info) {
    info = SF_INFO{};
#ifdef _WIN32
    return TSndFilePtr(sf_wchar_open(PathFromUtf8(path).c_str(), SFM_READ, &info));
#else
    return TSndFilePtr(sf_open(path.c_str(), SFM_READ, &info));
#endif
}

std::string FormatName(int format) {
    SF_FORMAT_INFO fi{};
    fi.format = format;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &fi, sizeof fi) != 0 || !fi.name) return "unknown";
    return fi.name;
}

std::string ChannelsText(int channels) {
    if (channels == 1) return "1 (Mono)";
    if (channels == 2) return "2 (Stereo)";
    return std::to_string(channels);
}

// h:mm:ss.mmm, hours only when there are any.
std::string DurationText(sf_count_t frames, int rate) {
    if (rate <= 0 || frames < 0) return "unknown";
    const auto ms = static_cast<long long>((static_cast<long double>(frames) * 1000 + rate / 2) / rate);
    const long long h = ms / 3600000, m = ms / 60000 % 60, s = ms / 1000 % 60, f = ms % 1000;
    char text[64];
    if (h > 0)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", h, m, s, f);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", m, s, f);
    return text;
}

} // namespace

void TSoundFileBlockReader::TCloser::operator()(sf_private_tag* file) const { sf_close(file); }

TSoundFileBlockReader::TSoundFileBlockReader(const std::string& path) : Path(path) {
    SF_INFO info;
    TSndFilePtr file = Open(path, info);
    if (!file) {
        Error = MakeError(TSoundFileErrorKind::CantOpen, path, OpenFailureReason(path));
        return;
    }
    if (info.channels <= 0 || info.channels > std::numeric_limits<std::uint16_t>::max() || info.samplerate <= 0) {
        Error = MakeError(TSoundFileErrorKind::Unsupported, path,
                          std::to_string(info.channels) + " channels at " + std::to_string(info.samplerate) +
                              " Hz can't be prepared");
        return;
    }
    // Integer sources come scaled to +-1.0; float sources are taken as they are.
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    File.reset(file.release());
    Rate = static_cast<std::uint32_t>(info.samplerate);
    ChannelCount = static_cast<std::uint16_t>(info.channels);
    Hint = info.frames > 0 ? static_cast<std::uint64_t>(info.frames) : 0;
}

TSoundFileBlockReader::~TSoundFileBlockReader() = default;

std::size_t TSoundFileBlockReader::Read(float* into, std::size_t frames) {
    if (!File || Error || frames == 0) return 0;
    const sf_count_t got = sf_readf_float(File.get(), into, static_cast<sf_count_t>(frames));
    if (static_cast<std::size_t>(got > 0 ? got : 0) < frames && sf_error(File.get()) != SF_ERR_NO_ERROR)
        Error = MakeError(TSoundFileErrorKind::ReadFailed, Path, OneLine(sf_strerror(File.get())));
    return static_cast<std::size_t>(got > 0 ? got : 0);
}

TSoundFileError TooManySamplesError(const std::string& path) {
    return MakeError(TSoundFileErrorKind::Unsupported, path, "it holds too many samples");
}

TSoundFileError NoSamplesError(const std::string& path) {
    return MakeError(TSoundFileErrorKind::NoSamples, path, "it holds no samples");
}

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
    constexpr std::size_t block = kSoundFileBlockFrames;

    std::vector<float>& samples = result.Sound.Samples;
    // The frame count of some formats is an estimate; it only sizes the buffer,
    // with room for one block more so that the last read does not move it all
    // (first touches of fresh memory are a large part of the cost).
    if (reader.FramesHint() > 0 && reader.FramesHint() <= kMaxSoundFileSamples / kept - block)
        samples.reserve((static_cast<std::size_t>(reader.FramesHint()) + block) * kept);
    std::vector<float> chunk(mixing ? block * channels : 0);
    for (;;) {
        const std::size_t at = samples.size();
        if (at / kept + block > kMaxSoundFileSamples / kept) {
            result.Error = TooManySamplesError(path);
            return result;
        }
        samples.resize(at + block * kept);
        const std::size_t frames = reader.Read(mixing ? chunk.data() : samples.data() + at, block);
        if (mixing) {
            // The mean of the channels, as MixDownToMono takes it.
            for (std::size_t f = 0; f < frames; ++f) {
                double sum = 0;
                for (std::size_t c = 0; c < channels; ++c) sum += chunk[f * channels + c];
                samples[at + f] = static_cast<float>(sum / static_cast<double>(channels));
            }
        }
        samples.resize(at + frames * kept);
        if (frames < block) break;
    }
    if (reader.Failure()) {
        result.Error = reader.Failure();
        return result;
    }
    if (samples.empty()) {
        result.Error = NoSamplesError(path);
        return result;
    }
    // Only an estimate far off is worth a copy.
    if (samples.capacity() > samples.size() + samples.size() / 4) samples.shrink_to_fit();
    result.Sound.SampleRate = reader.SampleRate();
    result.Sound.Channels = static_cast<std::uint16_t>(kept);
    return result;
}

TSoundFileDescription DescribeSoundFile(const std::string& path) {
    TSoundFileDescription out;
    SF_INFO info;
    TSndFilePtr file = Open(path, info);
    if (!file) {
        out.Error = MakeError(TSoundFileErrorKind::CantOpen, path, OpenFailureReason(path));
        return out;
    }
    out.Lines = {
        "Format: " + FormatName(info.format & SF_FORMAT_TYPEMASK),
        "Encoding: " + FormatName(info.format & SF_FORMAT_SUBMASK),
        "Sample rate: " + std::to_string(info.samplerate) + " Hz",
        "Channels: " + ChannelsText(info.channels),
        "Frames: " + std::to_string(static_cast<long long>(info.frames)),
        "Duration: " + DurationText(info.frames, info.samplerate),
    };
    return out;
}
