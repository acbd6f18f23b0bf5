/*
 * Delivers a source's samples as 32-bit values, block by block or all at once, or the failure that
 * prevents it. Opening goes in order: open the bytes, read the header, refuse coded sound, build
 * the block reader. The first problem is kept and leaves the stream without a reader, so it counts
 * and reads zero samples. Loading a whole file goes through the same stream.
 */
#include "core/conversion/SourceSamples.h"

#include <algorithm>
#include <cctype>

#include "audio/SoundFileReader.h"
#include "base/Paths.h"

#include "core/messages/Messages.h"

namespace {

// Looks at the last three characters in any case, with no dot required: "A.SAM" and "flotsam" both
// pass.
bool IsSamName(const std::string& name) {
    if (name.size() < 3) return false;
    std::string type = name.substr(name.size() - 3);
    for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return type == "sam";
}

} // namespace

// A source that is neither a wave nor a recognised format passes too, and is then loaded as raw
// samples.
std::optional<TFailure> NeedsPreparationFailure(TSourceReader& source, const TWaveHeader& header,
                                                const std::string& sourceName, const std::string& path) {
    if (IsWaveHeader(header) || IsSamName(sourceName)) return std::nullopt;
    const std::optional<std::string> format = SoundFormatName(source);
    if (!format) return std::nullopt;
    return TFailure{TFailureKind::NeedsPreparation, path, NeedsPreparationMessage(path, *format)};
}

// Call it only with a real error: whatever is not NotPcm is reported as a bad width.
TFailure LoadFailure(TLoadError error, TSourceReader& source, const TWaveHeader& header, const std::string& path) {
    TFailure failure =
        MakeFailure(error == TLoadError::NotPcm ? TFailureKind::NotPcm : TFailureKind::BadWidth, path, header.FormatTag);
    if (SoundFormatName(source)) {
        if (failure.Kind == TFailureKind::BadWidth)
            failure.Text += " " + ItHasBitsText(header.BitsPerSample);
        failure.Text += std::string(" ") + kPreparationHint;
    }
    return failure;
}

// File is declared before Source in the class and so is initialised first; File.get() relies on
// that order.
TSourceSampleStream::TSourceSampleStream(const std::string& path, int resolution)
    : Resolution(resolution), File(OpenSourceFile(path)), Source(File.get()) {
    if (!File) {
        Problem = MakeFailure(TFailureKind::SourceNotFound, path);
        return;
    }
    if (File->CutShort()) {
        Problem = MakeFailure(TFailureKind::TooLong, path);
        return;
    }
    Open(path);
}

TSourceSampleStream::TSourceSampleStream(TSourceReader& source, const std::string& path, int resolution)
    : Resolution(resolution), Source(&source) {
    Open(path);
}

void TSourceSampleStream::Open(const std::string& path) {
    Layout = ReadWaveHeader(*Source, WaveHeader);
    if ((Problem = NeedsPreparationFailure(*Source, WaveHeader, FileNamePart(path), path))) return;
    // Set before the reader is built, since both the reader and a failure's text take the header's
    // tag.
    if (!IsWaveHeader(WaveHeader)) WaveHeader.FormatTag = kFormatTagRaw; // as the run does
    Reader.emplace(*Source, Layout, WaveHeader, Resolution);
    if (const TLoadError error = Reader->Failure(); error != TLoadError::None) {
        Problem = LoadFailure(error, *Source, WaveHeader, path);
        // Without a reader, Count and Read both give 0 after a failure.
        Reader.reset();
    }
}

// Values are widened, not rescaled: -128 at resolution 8 stays -128. The blocks keep their storage
// between calls of the same size.
std::size_t TSourceSampleStream::Read(std::span<std::int32_t> into) {
    if (!Reader) return 0;
    std::size_t got = 0;
    if (Resolution == 8) {
        Block8.resize(into.size());
        got = Reader->Read8(Block8);
        std::copy_n(Block8.begin(), got, into.begin());
    } else {
        Block16.resize(into.size());
        got = Reader->Read16(Block16);
        std::copy_n(Block16.begin(), got, into.begin());
    }
    // A source cut short while it was read describes only what arrived.
    if (got < into.size() && Reader->Delivered() != Reader->Count())
        Reader->UpdateHeader(WaveHeader, Reader->Delivered());
    return got;
}

TSourceSamples LoadSourceSamples(const std::string& path, int resolution) {
    TSourceSamples out;
    TSourceSampleStream stream(path, resolution);
    out.Failure = stream.Failure();
    if (out.Failure) return out;
    // Read a block at a time, so that no second copy of the whole file is made.
    out.Values.resize(stream.Count());
    std::size_t got = 0;
    while (got < out.Values.size()) {
        // 100000 samples are read as 65536 and then 34464; fewer than asked for means the source
        // has ended.
        const std::size_t want = std::min<std::size_t>(1 << 16, out.Values.size() - got);
        const std::size_t n = stream.Read(std::span(out.Values).subspan(got, want));
        got += n;
        if (n < want) break;
    }
    out.Values.resize(got);
    // Copied after the last read, because a short read can rewrite the stream's header.
    out.Header = stream.Header();
    return out;
}

// The path is sought with its quotes, so that "a.wav" is not taken as named by a message about
// "data.wav".
std::string FailureLine(const TFailure& failure, const std::string& sourcePath) {
    // Messages such as the width refusal do not say which file they are about.
    if (failure.Text.find("\"" + sourcePath + "\"") != std::string::npos) return failure.Text;
    return sourcePath + ": " + failure.Text;
}
