#pragma once
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/CodecTables.h"
#include "codec/Progress.h"

// Number of end-marker nibbles for a final StepIndex.
int EndMarkerLength(const TCodecTables& tables, std::int8_t finalStepIndex);

// The stream's first byte of resolution 9: the sample reduced to 8 bits the way
// the chip expects (arithmetic shift by 7, then halved toward zero).
std::int8_t FirstSample9(std::int16_t sample);

// "Best Mode": the same stream and preview as the look-ahead encoder
// (codec/StreamEncoder.h), with the codes of the exact search (codec/BestSearch.h) instead of the look-ahead search's.
// False when cancel was set; stream and preview are then left empty.
bool EncodeAdpcmBest8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                      std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& preview,
                      const TProgressFn& progress, const std::atomic<bool>* cancel);
bool EncodeAdpcmBest9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                      std::vector<std::uint8_t>& stream, std::vector<std::int16_t>& preview,
                      const TProgressFn& progress, const std::atomic<bool>* cancel);
