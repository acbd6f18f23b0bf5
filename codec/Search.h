#pragma once
#include <cstdint>
#include <span>

#include "codec/CodecTables.h"

struct TSearchResult {
    std::int32_t Cost;
    std::uint16_t Code; // SearchCode 0..15
};

// The look-ahead code search: the code whose best path over the samples
// position..position+depth has the smallest sum of absolute errors; among equal
// costs the first code in the order 0..15. samples.size() is SampleCount.
TSearchResult FindBestCode8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                            std::int8_t previous, std::int8_t stepIndex, std::int16_t depth,
                            std::int32_t position);
TSearchResult FindBestCode9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                            std::int16_t previous, std::int8_t stepIndex, std::int16_t depth,
                            std::int32_t position);
