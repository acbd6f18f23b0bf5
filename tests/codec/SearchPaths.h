#pragma once
#include <vector>

#include "codec/Search.h"

// Every implementation of the search this machine can run, so that each one,
// the portable fallback included, is checked against the plain search.
struct TSearchFunctions {
    const char* Name;
    TSearchResult (*Find8)(const TCodecTables&, std::span<const std::int8_t>, std::int8_t, std::int8_t, std::int16_t,
                           std::int32_t);
    TSearchResult (*Find9)(const TCodecTables&, std::span<const std::int16_t>, std::int16_t, std::int8_t, std::int16_t,
                           std::int32_t);
};

std::vector<TSearchFunctions> SearchFunctionsUnderTest();
