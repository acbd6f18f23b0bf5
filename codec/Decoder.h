#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "codec/CodecTables.h"

struct TDecodedStream {
    // The values the chip reconstructs: -128..127 at resolution 8, 16-bit
    // multiples of 128 at resolution 9. The end marker's nibbles before its
    // last one are included, as the chip plays them.
    std::vector<std::int16_t> Samples;
    bool EndFound = false; // the stream's end marker was met
    bool Valid = true;     // false: too short, or no 0x81 lead byte at resolution 9
};

TDecodedStream DecodeAdpcmStream(std::span<const std::uint8_t> stream, int resolution);
