#pragma once
#include <cstdint>
#include <span>

#include "codec/Search.h"

// One declaration per build of the search; each lives in its own file compiled
// for its instruction set. The Sse41 and Avx2 builds exist on x86 with GCC or
// Clang only; elsewhere they forward to the portable one.
#define ZOVIRAVA_SEARCH_VARIANT(suffix)                                                          \
    TSearchResult FindBestCode8##suffix(const TCodecTables& tables,                              \
                                        std::span<const std::int8_t> samples,                    \
                                        std::int8_t previous, std::int8_t stepIndex,             \
                                        std::int16_t depth, std::int32_t position);              \
    TSearchResult FindBestCode9##suffix(const TCodecTables& tables,                              \
                                        std::span<const std::int16_t> samples,                   \
                                        std::int16_t previous, std::int8_t stepIndex,            \
                                        std::int16_t depth, std::int32_t position);

ZOVIRAVA_SEARCH_VARIANT(Portable)
ZOVIRAVA_SEARCH_VARIANT(Sse41)
ZOVIRAVA_SEARCH_VARIANT(Avx2)

#undef ZOVIRAVA_SEARCH_VARIANT

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define ZOVIRAVA_SEARCH_X86 1
#else
#define ZOVIRAVA_SEARCH_X86 0
#endif
