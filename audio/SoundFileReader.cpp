#include "audio/SoundFileReader.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include <sndfile.h>

#include "audio/SampleRateProblem.h"
#include "audio/DecoderChatter.h"

namespace {

struct TSndFileCloser {
    void operator()(SNDFILE* f) const {
        if (f) sf_close(f);
    }
};
using TSndFilePtr = std::unique_ptr<SNDFILE, TSndFileCloser>;

// The library's reason as one line without a final full stop, so that it can
// stand inside our sentence; empty when it gives none.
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
    return out; // empty: the library gave none
}

TSoundFileError CantOpenFile(const std::string& path) {
    return {TSoundFileErrorKind::CantOpen, TSoundFileReason::CantOpenFile, path};
}

// Why the library could not open the file, in terms of the file where we can.
// libraryText: the library's reason, read as the open failed.
TSoundFileError OpenFailure(const std::string& path, const std::string& libraryText) {
    if (const std::optional<std::uint32_t> rate = UnusableWaveSampleRate(path))
        return {TSoundFileErrorKind::CantOpen, TSoundFileReason::HeaderRate, path, {}, 0, *rate};
    return {TSoundFileErrorKind::CantOpen, TSoundFileReason::Library, path, libraryText};
}

// The library reads through these from a TSourceReader, so that a pipe's
// bytes, a file and memory are read alike.
struct TVirtualState {
    TSourceReader* Source;
    std::int64_t* Position;
};

sf_count_t VirtualLength(void* user) {
    return static_cast<sf_count_t>(static_cast<TVirtualState*>(user)->Source->Size());
}

sf_count_t VirtualSeek(sf_count_t offset, int whence, void* user) {
    auto* state = static_cast<TVirtualState*>(user);
    const auto size = static_cast<sf_count_t>(state->Source->Size());
    sf_count_t base = whence == SEEK_CUR ? *state->Position : whence == SEEK_END ? size : 0;
    if (offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) return -1;
    const sf_count_t position = base + offset;
    if (position < 0) return -1;
    *state->Position = position;
    return position;
}

sf_count_t VirtualRead(void* into, sf_count_t count, void* user) {
    auto* state = static_cast<TVirtualState*>(user);
    if (count <= 0) return 0;
    const std::size_t got =
        state->Source->ReadAt(static_cast<std::uint64_t>(*state->Position), into, static_cast<std::size_t>(count));
    *state->Position += static_cast<sf_count_t>(got);
    return static_cast<sf_count_t>(got);
}

sf_count_t VirtualWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t VirtualTell(void* user) { return *static_cast<TVirtualState*>(user)->Position; }

// Opens under a capture of the decoders' chatter, which takes opens one at a
// time across threads. The library keeps the reason an open failed in one
// place for the whole process, which another thread's open overwrites: it is
// read here, before the capture ends. failure: that reason, when it fails.
SNDFILE* OpenVirtual(TSourceReader& source, std::int64_t& position, TVirtualState& state, SF_INFO& info,
                     const TDecoderChatter& /*capture*/, std::string* failure = nullptr) {
    info = SF_INFO{};
    position = 0;
    state = {&source, &position};
    SF_VIRTUAL_IO io{VirtualLength, VirtualSeek, VirtualRead, VirtualWrite, VirtualTell};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &state);
    if (!file && failure) *failure = OneLine(sf_strerror(nullptr));
    return file;
}

// A count the library gives for a file it cannot measure (SF_COUNT_MAX) is none.
std::uint64_t KnownFrames(sf_count_t frames) {
    return frames > 0 && frames < (sf_count_t{1} << 62) ? static_cast<std::uint64_t>(frames) : 0;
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

// The state lives beside the position it points to; the library copies the
// function table but keeps the user pointer for as long as the file is open.
struct TSoundFileBlockReader::TVirtualFile {
    std::int64_t Position = 0;
    TVirtualState State{};
};

void TSoundFileBlockReader::TCloser::operator()(sf_private_tag* file) const { sf_close(file); }

std::size_t SoundFileBlockFrames(std::uint16_t channels) {
    return channels <= 2 ? kSoundFileBlockFrames : std::max<std::size_t>(1, kSoundFileBlockSamples / channels);
}

TSoundFileBlockReader::TSoundFileBlockReader(const std::string& path) : Path(path) {
    Owned = OpenSourceFile(path);
    if (!Owned) {
        Error = CantOpenFile(path);
        return;
    }
    Open(*Owned);
}

TSoundFileBlockReader::TSoundFileBlockReader(TSourceReader& source, const std::string& path) : Path(path) {
    Open(source);
}

void TSoundFileBlockReader::Open(TSourceReader& source) {
    if (source.Size() == 0) {
        Error = NoSamplesError(Path);
        return;
    }
    auto open = std::make_unique<TVirtualFile>();
    SF_INFO info;
    TSndFilePtr file;
    std::string reason;
    {
        TDecoderChatter chatter;
        file.reset(OpenVirtual(source, open->Position, open->State, info, chatter, &reason));
        AddChatter(chatter.Text());
    }
    if (!file) {
        Error = OpenFailure(Path, reason);
        return;
    }
    if (info.channels <= 0 || info.channels > std::numeric_limits<std::uint16_t>::max() || info.samplerate <= 0) {
        Error = TSoundFileError{TSoundFileErrorKind::Unsupported, TSoundFileReason::Layout, Path, {}, info.channels,
                                info.samplerate};
        return;
    }
    // Integer sources come scaled to +-1.0; float sources are taken as they are.
    sf_command(file.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    Virtual = std::move(open);
    File.reset(file.release());
    Rate = static_cast<std::uint32_t>(info.samplerate);
    ChannelCount = static_cast<std::uint16_t>(info.channels);
    Hint = KnownFrames(info.frames);
    // An MP3's count is worked out from its bit rate unless a tag gives it.
    HintExact = (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG;
    // Only the MPEG decoder prints while it decodes; capturing it takes a
    // lock that other files' reads would otherwise wait on.
    Chatty = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
}

TSoundFileBlockReader::~TSoundFileBlockReader() {
    File.reset(); // before the state its reads go through
}

std::size_t TSoundFileBlockReader::BlockFrames() const { return SoundFileBlockFrames(ChannelCount); }

void TSoundFileBlockReader::AddChatter(const std::string& text) {
    if (Chatter.size() < 4096) Chatter += text;
}

std::size_t TSoundFileBlockReader::Read(float* into, std::size_t frames) {
    if (!File || Error || StopReason || frames == 0) return 0;
    sf_count_t got = 0;
    int error = SF_ERR_NO_ERROR;
    const auto read = [&] {
        got = sf_readf_float(File.get(), into, static_cast<sf_count_t>(frames));
        if (got < static_cast<sf_count_t>(frames)) error = sf_error(File.get());
    };
    if (Chatty) {
        TDecoderChatter chatter;
        read();
        AddChatter(chatter.Text());
    } else {
        read();
    }
    const std::size_t count = static_cast<std::size_t>(got > 0 ? got : 0);
    Done += count;
    if (error != SF_ERR_NO_ERROR) {
        const std::string reason = OneLine(sf_strerror(File.get()));
        if (Done == 0)
            Error = TSoundFileError{TSoundFileErrorKind::ReadFailed, TSoundFileReason::Library, Path, reason};
        else
            StopReason = reason;
    } else if (count < frames && Done == 0) {
        Error = NoSamplesError(Path);
    }
    return count;
}

TSoundFileWarnings TSoundFileBlockReader::Warnings() const {
    TSoundFileWarnings out;
    out.Path = Path;
    if (StopReason || (HintExact && Hint > Done)) out.Loss = TSoundFileLoss{Done, Hint, HintExact, Rate, StopReason};
    const TChatterLines said = SplitChatter(Chatter);
    out.DecoderFirstLine = said.First;
    out.DecoderLines = said.Count;
    return out;
}

TSoundFileError TooManySamplesError(const std::string& path) {
    return {TSoundFileErrorKind::Unsupported, TSoundFileReason::TooManySamples, path};
}

TSoundFileError NoSamplesError(const std::string& path) {
    return {TSoundFileErrorKind::NoSamples, TSoundFileReason::NoSamples, path};
}

std::optional<std::string> SoundFormatName(TSourceReader& source) {
    if (source.Size() == 0) return std::nullopt;
    std::int64_t position = 0;
    TVirtualState state{};
    SF_INFO info;
    TSndFilePtr file;
    {
        TDecoderChatter quiet; // a guess at a raw file is nobody's business
        file.reset(OpenVirtual(source, position, state, info, quiet));
    }
    if (!file) return std::nullopt;
    return FormatName(info.format & SF_FORMAT_TYPEMASK);
}

TSoundFileDescription DescribeSoundFile(TSourceReader& source, const std::string& path) {
    TSoundFileDescription out;
    std::string reason;
    std::int64_t position = 0;
    TVirtualState state{};
    SF_INFO info;
    TSndFilePtr file;
    {
        TDecoderChatter quiet;
        file.reset(OpenVirtual(source, position, state, info, quiet, &reason));
    }
    if (!file) {
        out.Error = OpenFailure(path, reason);
        return out;
    }
    out.Lines = {
        "Format: " + FormatName(info.format & SF_FORMAT_TYPEMASK),
        "Encoding: " + FormatName(info.format & SF_FORMAT_SUBMASK),
        "Sample rate: " + std::to_string(info.samplerate) + " Hz",
        "Channels: " + ChannelsText(info.channels),
        "Frames: " + (KnownFrames(info.frames) ? std::to_string(static_cast<long long>(info.frames)) : "unknown"),
        "Duration: " + (KnownFrames(info.frames) ? DurationText(info.frames, info.samplerate) : "unknown"),
    };
    const std::string name = FormatName(info.format & SF_FORMAT_TYPEMASK);
    out.Format = name.substr(0, name.find(" ("));
    out.SampleRate = static_cast<std::uint32_t>(std::max(info.samplerate, 0));
    out.Channels = static_cast<std::uint16_t>(std::clamp(info.channels, 0, 65535));
    out.Frames = KnownFrames(info.frames);
    return out;
}

TSoundFileDescription DescribeSoundFile(const std::string& path) {
    std::unique_ptr<TFileSource> source = OpenSourceFile(path);
    if (!source) {
        TSoundFileDescription out;
        out.Error = CantOpenFile(path);
        return out;
    }
    return DescribeSoundFile(*source, path);
}
