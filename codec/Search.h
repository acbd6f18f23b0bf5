#pragma once
#include <cstdint>
#include <span>

#include "codec/CodecTables.h"
#include "codec/Resolution.h"

struct TSearchResult {
    std::int32_t Cost;
    std::uint16_t Code; // SearchCode 0..15
};

// The look-ahead code search: the code whose best path over the samples
// position..position+depth (cut at the last sample; depth 0 to 0x7FFF) has
// the smallest sum of absolute errors; among equal
// costs the first code in the order 0..15. samples.size() is SampleCount.
// R is TResolution8 or TResolution9.
template <class R>
TSearchResult FindBestCode(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                           typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                           std::int32_t position);

TSearchResult FindBestCode8(const TCodecTables& tables, std::span<const std::int8_t> samples, std::int8_t previous,
                            std::int8_t stepIndex, std::int16_t depth, std::int32_t position);
TSearchResult FindBestCode9(const TCodecTables& tables, std::span<const std::int16_t> samples, std::int16_t previous,
                            std::int8_t stepIndex, std::int16_t depth, std::int32_t position);
