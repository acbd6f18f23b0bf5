#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "base/Progress.h"
#include "base/WaveFormat.h"

// The plain 8-bit PCM file: the start byte 0x80, one unsigned byte per sample
// with 0x80 as silence, and the end mark 0x00 0xFF. Progress k * 100 / n after
// each sample k, then 100.
std::vector<std::uint8_t> MakePcm8Bytes(std::span<const std::int8_t> samples, const TPercentFn& progress);

// The header of the 9-bit PCM wave: 16 bits, the source's channels and rate
// (a raw source gets a canonical one), and the data really written.
TWaveHeader NineBitHeader(const TWaveHeader& source, bool rawSource, std::size_t sampleCount);

// The 9-bit PCM wave: the header, then the 16-bit samples with their 9 most
// significant bits kept. Progress (k + 1) * 100 / n after each sample k.
std::vector<std::uint8_t> MakePcm9WaveBytes(const TWaveHeader& header, std::span<const std::int16_t> samples,
                                            const TPercentFn& progress);

// A wave file's bytes: the header, then samples as they are (8-bit unsigned)
// or as little-endian 16-bit values.
std::vector<std::uint8_t> MakeWaveBytes(const TWaveHeader& header, std::span<const std::uint8_t> samples8);
std::vector<std::uint8_t> MakeWaveBytes(const TWaveHeader& header, std::span<const std::int16_t> samples16);
