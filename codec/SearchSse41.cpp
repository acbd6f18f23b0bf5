// The SSE4.1 build of the fast search, chosen at run time when the processor
// has it.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>

#include "codec/SearchVariants.h"

#if ZOVIRAVA_SEARCH_X86
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

namespace {
#include "codec/SearchFast.h"
#include "codec/SearchKernelSse.h"
} // namespace

TSearchResult FindBestCode8Sse41(const TCodecTables& tables, std::span<const std::int8_t> samples,
                                 std::int8_t previous, std::int8_t stepIndex, std::int16_t depth,
                                 std::int32_t position)
{
    return SearchTop<TSseKernel8>(tables, samples, previous, stepIndex, depth, position);
}

TSearchResult FindBestCode9Sse41(const TCodecTables& tables, std::span<const std::int16_t> samples,
                                 std::int16_t previous, std::int8_t stepIndex, std::int16_t depth,
                                 std::int32_t position)
{
    return SearchTop<TSseKernel9>(tables, samples, previous, stepIndex, depth, position);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

TSearchResult FindBestCode8Sse41(const TCodecTables& tables, std::span<const std::int8_t> samples,
                                 std::int8_t previous, std::int8_t stepIndex, std::int16_t depth,
                                 std::int32_t position)
{
    return FindBestCode8Portable(tables, samples, previous, stepIndex, depth, position);
}

TSearchResult FindBestCode9Sse41(const TCodecTables& tables, std::span<const std::int16_t> samples,
                                 std::int16_t previous, std::int8_t stepIndex, std::int16_t depth,
                                 std::int32_t position)
{
    return FindBestCode9Portable(tables, samples, previous, stepIndex, depth, position);
}

#endif
