#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/SampleLoader.h"
#include "audio/SourceReader.h"
#include "audio/WaveHeader.h"
#include "core/conversion/ConversionJob.h"

// The samples a run of this resolution codes from the file: signed 8-bit
// values at resolution 8, signed 16-bit at 9, through the same reader, wave
// test and loader as a run. Failure is set when the file cannot be opened or
// its samples cannot be loaded.
// What a run without preparation refuses of a source before loading it:
// coded sound (FLAC, Ogg, MP3, AIFF...) that the wave reader would take as raw
// bytes. Waves and raw .sam sources are never refused here. sourceName is the
// name the playlist shows.
std::optional<TFailure> NeedsPreparationFailure(TSourceReader& source, const TWaveHeader& header,
                                                const std::string& sourceName, const std::string& path);
// The loader's refusal of a wave, with the way out when the preparation reads it.
TFailure LoadFailure(TLoadError error, TSourceReader& source, const TWaveHeader& header, const std::string& path);

struct TSourceSamples {
    TWaveHeader Header{}; // as the loader left it
    std::vector<std::int32_t> Values;
    std::optional<TFailure> Failure;
};

TSourceSamples LoadSourceSamples(const std::string& path, int resolution);

// The same samples a block at a time, for files too long to hold.
class TSourceSampleStream {
public:
    TSourceSampleStream(const std::string& path, int resolution);
    // From bytes already open, which must outlive the stream (a pipe's bytes
    // read once); path names them. A stream cut short is taken as it is.
    TSourceSampleStream(TSourceReader& source, const std::string& path, int resolution);
    const std::optional<TFailure>& Failure() const { return Problem; }
    const TWaveHeader& Header() const { return WaveHeader; }
    // The samples the file holds, and the next ones (0 at the end).
    std::size_t Count() const { return Reader ? Reader->Count() : 0; }
    std::size_t Read(std::span<std::int32_t> into);

private:
    void Open(const std::string& path);

    int Resolution;
    std::unique_ptr<TFileSource> File;
    TSourceReader* Source = nullptr; // File, or the bytes given
    TWaveHeader WaveHeader{};
    TSourceLayout Layout;
    std::optional<TSampleBlockReader> Reader;
    std::vector<std::int8_t> Block8;
    std::vector<std::int16_t> Block16;
    std::optional<TFailure> Problem;
};

// A line for a terminal: the message, prefixed with the path when the message
// does not name the file itself.
std::string FailureLine(const TFailure& failure, const std::string& sourcePath);
