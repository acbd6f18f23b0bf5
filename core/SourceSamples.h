#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/WaveHeader.h"
#include "core/ConversionJob.h"

// The samples a run of this resolution codes from the file: signed 8-bit
// values at resolution 8, signed 16-bit at 9, through the same reader, wave
// test and loader as a run. Failure is set when the file cannot be opened or
// its samples cannot be loaded.
struct TSourceSamples {
    TWaveHeader Header{}; // as the loader left it
    std::vector<std::int32_t> Values;
    std::optional<TFailure> Failure;
};

TSourceSamples LoadSourceSamples(const std::string& path, int resolution);

// A line for a terminal: the message, prefixed with the path when the message
// does not name the file itself.
std::string FailureLine(const TFailure& failure, const std::string& sourcePath);
