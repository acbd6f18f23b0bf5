#pragma once
#include <cstdint>
#include <vector>

#include "codec/CodecTables.h"

// The long-lived state of conversions: the working tables of the current run
// and the work buffers of the file being converted. The window (or one
// command-line job) owns one; nothing of it is global, so several conversions
// can run side by side in one process.
struct TConversionContext {
    TCodecTables Tables{}; // zero until the first ADPCM run loads a pair
    std::vector<std::int8_t> Samples8;
    std::vector<std::int16_t> Samples16;
    std::int32_t SampleCount = 0;
    std::vector<std::uint8_t> Preview8;   // resolution 8 preview, unsigned
    std::vector<std::int16_t> Preview16;  // resolution 9 preview

    void ReleaseBuffers();
};
