// The SSE4.1 build of the exact search's step, chosen at run time when the
// processor has it.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "codec/BestSearchDetail.h"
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
#include "codec/BestKernel.h"

// The 16-bit operations BestStepVector is built from, eight costs at a time. Comparisons and
// minimums must be unsigned, since costs use the full range up to 65535.
struct TSseOps16 {
    using TVec = __m128i;
    static constexpr int Lanes = 8;
    // Unaligned loads and stores, because a row shifted by an offset can start at any element.
    static TVec Load(const std::uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint16_t* p, TVec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static TVec Set1(std::uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm_min_epu16(a, b); }
    // Wraps rather than saturates, so a lane of b larger than its lane of a would turn into a huge
    // cost.
    static TVec Sub(TVec a, TVec b) { return _mm_sub_epi16(a, b); }
    // The cap of 16-bit costs is 65535, where the saturating add stops.
    static TVec AddCapped(TVec a, TVec b, TVec) { return _mm_adds_epu16(a, b); }
    // The instruction leaves the least lane in the low 16 bits and its index just above; the cast
    // drops the index.
    static std::uint16_t Smallest(TVec v) { return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(v))); }
};

// The same operations on four 32-bit costs; the cap has to be applied explicitly here, as there is
// no saturating 32-bit add.
struct TSseOps32 {
    using TVec = __m128i;
    static constexpr int Lanes = 4;
    static TVec Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint32_t* p, TVec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static TVec Set1(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm_min_epu32(a, b); }
    static TVec Sub(TVec a, TVec b) { return _mm_sub_epi32(a, b); }
    // Costs and errors stay below 2^31, so the sum cannot wrap before the cap.
    static TVec AddCapped(TVec a, TVec b, TVec cap) { return _mm_min_epu32(_mm_add_epi32(a, b), cap); }
    // Folds the vector twice: lanes 7, 3, 9, 5 against their swapped halves give 7, 3, 7, 3, then
    // against swapped neighbours 3 in every lane, so the lowest lane holds the answer.
    static std::uint32_t Smallest(TVec v) {
        v = _mm_min_epu32(v, _mm_shuffle_epi32(v, 0x4E));
        v = _mm_min_epu32(v, _mm_shuffle_epi32(v, 0xB1));
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
    }
};

} // namespace

std::uint16_t BestStep16Sse41(const TBestStepJob<std::uint16_t>& job) {
    return BestStepVector<TSseOps16, std::uint16_t>(job);
}
std::uint32_t BestStep32Sse41(const TBestStepJob<std::uint32_t>& job) {
    return BestStepVector<TSseOps32, std::uint32_t>(job);
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

// Without the x86 build these names still link and forward to the portable step, so callers need
// no condition of their own.
std::uint16_t BestStep16Sse41(const TBestStepJob<std::uint16_t>& job) { return BestStep16Portable(job); }
std::uint32_t BestStep32Sse41(const TBestStepJob<std::uint32_t>& job) { return BestStep32Portable(job); }

#endif
