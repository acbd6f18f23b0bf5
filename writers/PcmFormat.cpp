/*
 * Builds the 9-bit wave's header from the source's own or, for raw input, a fresh one.
 */
#include "writers/PcmFormat.h"

#include <algorithm>

TWaveHeader NineBitHeader(const TWaveHeader& source, bool rawSource, std::size_t sampleCount) {
    TWaveHeader header = source;
    if (rawSource) header = MakeCanonicalWaveHeader(1, kRawSourceSampleRate, 16, 0);
    UpdateWaveHeader(header, 0, 0, 16, 0);
    const std::uint64_t dataSize = static_cast<std::uint64_t>(sampleCount) * 2;
    // Sizes too large for 32 bits stop at UINT32_MAX instead of wrapping; 1000 samples give 2000
    // here and 2036 below.
    header.DataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize, UINT32_MAX));
    header.RiffSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(dataSize + 36, UINT32_MAX));
    return header;
}
