#pragma once
#include <cstdint>
#include <span>

#include "codec/CodecTables.h"
#include "codec/Search.h"

// The plain recursive look-ahead search, kept deliberately naive: every code at
// every level, strict less-than, nothing pruned but out-of-range 9-bit values.
// It is the oracle the fast search is checked against and the baseline the
// benchmark measures.
TSearchResult ReferenceFindBestCode8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                                     std::int8_t previous, std::int8_t stepIndex, std::int16_t depth,
                                     std::int32_t position);
TSearchResult ReferenceFindBestCode9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                                     std::int16_t previous, std::int8_t stepIndex, std::int16_t depth,
                                     std::int32_t position);
