#pragma once
#include <cstdint>
#include <functional>
#include <span>

#include "audio/SourceReader.h"

// What a pass over an ADPCM stream found.
struct TStreamScan {
    bool Valid = true;           // false: too short, or no 0x81 lead byte at resolution 9
    bool EndFound = false;       // the end marker was met
    std::uint64_t Samples = 0;   // values the chip plays, the end marker's leading nibbles included
    std::uint64_t EndOffset = 0; // bytes up to and including the one holding the end marker's last nibble
};

// Takes one block of played values; false stops the pass.
using TSampleSink = std::function<bool(std::span<const std::int16_t>)>;

// Plays the stream block by block, reading it from the reader as it goes, so
// that memory does not grow with the stream. Values are as the chip holds them:
// -128..127 at resolution 8, 16-bit multiples of 128 at resolution 9. The sink
// may be empty for a pass that only counts.
TStreamScan DecodeStreamBlocks(TSourceReader& stream, int resolution, const TSampleSink& sink);
