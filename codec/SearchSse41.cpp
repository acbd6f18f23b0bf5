// The SSE4.1 build of the fast search, chosen at run time when the processor
// has it.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>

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

// Call it only after the processor check, as Dispatch's callers do: SearchTop and the kernels were
// included inside the target region and may use SSE4.1 instructions throughout.
template <class R>
TSearchResult SearchSse41(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                          typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                          std::int32_t position) {
    // TSseKernel picks by R::Bits: at 8 bits the 16 candidates share one register of bytes,
    // otherwise they take four registers of 32-bit lanes.
    return SearchTop<TSseKernel<R>>(tables, samples, previous, stepIndex, depth, position);
}

// Both lie under the same x86 condition as the Sse41 case in Dispatch, so the two appear and
// vanish together.
template TSearchResult SearchSse41<TResolution8>(const TCodecTables&, std::span<const std::int8_t>, std::int8_t,
                                                 std::int8_t, std::int16_t, std::int32_t);
template TSearchResult SearchSse41<TResolution9>(const TCodecTables&, std::span<const std::int16_t>, std::int16_t,
                                                 std::int8_t, std::int16_t, std::int32_t);

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
