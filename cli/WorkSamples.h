#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/WaveHeader.h"
#include "core/ConversionHost.h"

// The samples an ADPCM run of this resolution would encode from the file:
// signed 8-bit values at resolution 8, signed 16-bit at 9. The file goes
// through the same reader, wave test and loader as in a run; their messages go
// to the host. False when the file cannot be read or its samples not loaded.
struct TWorkSamples {
    TWaveHeader Header{}; // as the loader left it
    std::vector<std::int32_t> Values;
};

bool LoadWorkSamples(const std::string& path, int resolution, TWorkSamples& out,
                     TConversionHost& host);
