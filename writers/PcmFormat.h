#pragma once
#include <cstddef>
#include <cstdint>

#include "base/WaveFormat.h"

// The plain 8-bit PCM file: the start byte 0x80, one unsigned byte per sample
// with 0x80 as silence, and the end mark 0x00 0xFF.
inline constexpr std::uint8_t kPcmStartByte = 0x80;
inline constexpr std::uint8_t kPcmEndMark[2] = {0x00, 0xFF};

// A sample's byte in the 8-bit PCM file. 0x00 is kept for the end mark alone,
// so a sample never takes it.
inline std::uint8_t Pcm8Byte(std::int8_t sample) {
    const auto value = static_cast<std::uint8_t>(static_cast<std::uint8_t>(sample) ^ 0x80u);
    return value == 0x00 ? 0x01 : value;
}

// A sample of the 9-bit PCM wave: its 9 most significant bits kept.
inline std::int16_t Pcm9Sample(std::int16_t sample) { return static_cast<std::int16_t>(sample & ~0x7F); }

// The header of the 9-bit PCM wave: 16 bits, the source's channels and rate
// (a raw source gets a canonical one), and the data really written.
TWaveHeader NineBitHeader(const TWaveHeader& source, bool rawSource, std::size_t sampleCount);
