#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "codec/CodecTables.h"

// The chip's decoder, fed the stream in blocks of any size, so that a stream
// is never held whole. Values are as the chip holds them: -128..127 at
// resolution 8, 16-bit multiples of 128 at resolution 9. The end marker's
// nibbles before its last one are played, as the chip plays them.
class TAdpcmBlockDecoder {
public:
    explicit TAdpcmBlockDecoder(int resolution) : Resolution(resolution) {}
    // Bytes before the first code: 1 at resolution 8, 2 at 9 (0 for any other).
    std::size_t LeadLength() const;
    // Reads the lead and plays the first value; false when the lead is missing
    // or wrong (no 0x81 at resolution 9) or the resolution is neither 8 nor 9.
    bool Begin(std::span<const std::uint8_t> lead, std::vector<std::int16_t>& played);
    // Plays the codes of the bytes after the lead; returns how many bytes it
    // used: all of them, or those up to and including the byte that holds the
    // end marker's last nibble, after which Ended() is true and nothing more is played.
    std::size_t Add(std::span<const std::uint8_t> bytes, std::vector<std::int16_t>& played);
    bool Ended() const { return EndFound; }

private:
    int Resolution;
    std::int32_t Value = 0;
    std::int8_t StepIndex = 0;
    bool EndFound = false;
};

struct TDecodedStream {
    std::vector<std::int16_t> Samples; // every value the chip plays
    bool EndFound = false;             // the stream's end marker was met
    bool Valid = true;                 // false: too short, or no 0x81 lead byte at resolution 9
};

// A whole stream in memory through the block decoder.
TDecodedStream DecodeAdpcmStream(std::span<const std::uint8_t> stream, int resolution);
