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

template <class R>
TSearchResult SearchSse41(const TSearchCall<R>& call)
{
    return RunSearch<TSseKernel<R>>(call);
}

template TSearchResult SearchSse41(const TSearchCall<TResolution8>&);
template TSearchResult SearchSse41(const TSearchCall<TResolution9>&);

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
