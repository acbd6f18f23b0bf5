#include "core/SourceSamples.h"

#include <algorithm>

#include "core/Messages.h"

TSourceSampleStream::TSourceSampleStream(const std::string& path, int resolution)
    : Resolution(resolution), File(OpenSourceFile(path)) {
    if (!File) {
        Problem = MakeFailure(TFailureKind::SourceNotFound, path);
        return;
    }
    Layout = ReadWaveHeader(*File, WaveHeader);
    if (!IsWaveHeader(WaveHeader)) WaveHeader.FormatTag = kFormatTagRaw; // as the run does
    Reader.emplace(*File, Layout, WaveHeader, resolution);
    if (const TLoadError error = Reader->Failure(); error != TLoadError::None) {
        Problem = MakeFailure(error == TLoadError::NotPcm ? TFailureKind::NotPcm : TFailureKind::BadWidth, path,
                              WaveHeader.FormatTag);
        Reader.reset();
    }
}

// The reader fills a block of the resolution's own width, which is then widened into the caller's
// span. A short result at the normal end leaves the header alone, because Delivered then equals
// Count.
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
        // For example, 150000 samples are read as 65536, 65536 and 18928.
        const std::size_t want = std::min<std::size_t>(1 << 16, out.Values.size() - got);
        const std::size_t n = stream.Read(std::span(out.Values).subspan(got, want));
        got += n;
        // A short block means nothing more will come; without this stop, a cut source would loop
        // forever on reads of 0.
        if (n < want) break;
    }
    // Removes the zeros that resize put where no sample arrived.
    out.Values.resize(got);
    out.Header = stream.Header();
    return out;
}

std::string FailureLine(const TFailure& failure, const std::string& sourcePath) {
    // Messages such as the width refusal do not say which file they are about.
    if (failure.Text.find("\"" + sourcePath + "\"") != std::string::npos) return failure.Text;
    return sourcePath + ": " + failure.Text;
}
