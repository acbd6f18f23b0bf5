#pragma once
// The whole-buffer encoder: the block-wise one (codec/StreamEncoder.h) fed a
// single block. Tests, benchmarks and the fuzz target compare against it; the
// product codes block by block.
#include <cstdint>
#include <span>
#include <vector>

#include "codec/CodecTables.h"
#include "codec/Encoder.h"

// Encodes samples (at least one) into a complete stream: first sample, packed
// codes, end marker. preview receives the reconstructed samples the chip plays
// (resolution 8: unsigned, value + 128).
void EncodeAdpcm8(const TCodecTables& tables, std::span<const std::int8_t> samples, int depth,
                  std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& preview, const TProgressFn& progress);
// Resolution 9: the stream begins with 0x81.
void EncodeAdpcm9(const TCodecTables& tables, std::span<const std::int16_t> samples, int depth,
                  std::vector<std::uint8_t>& stream, std::vector<std::int16_t>& preview, const TProgressFn& progress);
