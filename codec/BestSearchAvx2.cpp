// The AVX2 build of the exact search's step, chosen at run time when the
// processor has it.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/BestSearchDetail.h"
#include "codec/SearchVariants.h"

#if ZOVIRAVA_SEARCH_X86
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace {
#include "codec/BestBounds.h"
#include "codec/BestChoices.h"
#include "codec/BestKernel.h"

// Runs the search's inner loops on 256-bit registers: one struct per cost width wraps the same few
// operations, and the shared kernel templates take it as a parameter. Those templates are included
// inside the unnamed namespace and under the AVX2 target, so this build has its own copies,
// separate from those of other builds. The exported functions keep no state and hand the caller's
// job straight on. Where x86 support is compiled out, the same names forward to the portable
// build.
struct TAvxOps16 {
    using TVec = __m256i;
    static constexpr int Lanes = 16;
    static TVec Load(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint16_t* p, TVec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static TVec Set1(std::uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm256_min_epu16(a, b); }
    static TVec Sub(TVec a, TVec b) { return _mm256_sub_epi16(a, b); }
    // The cap is ignored because the instruction itself stops at 65535, the cap FindOptimal passes
    // at this width: 65500 + 100 gives 65535 and not the wrapped 64.
    static TVec AddCapped(TVec a, TVec b, TVec) { return _mm256_adds_epu16(a, b); }
    static std::uint16_t Smallest(TVec v) {
        const __m128i half = _mm_min_epu16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        // minpos leaves the minimum in bits 0..15 and its position just above, so the narrowing
        // cast is what drops the position.
        return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(half)));
    }
};

struct TAvxOps32 {
    using TVec = __m256i;
    static constexpr int Lanes = 8;
    static TVec Load(const std::uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint32_t* p, TVec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static TVec Set1(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm256_min_epu32(a, b); }
    static TVec Sub(TVec a, TVec b) { return _mm256_sub_epi32(a, b); }
    // AVX2 has no saturating add for 32-bit lanes, so the plain sum must stay below 2^32. With the
    // cap 0x7FFFFFFF, a saturated cost plus 100 is 0x80000063, which the unsigned minimum brings
    // back to the cap; a signed one would read it as negative and keep it.
    static TVec AddCapped(TVec a, TVec b, TVec cap) { return _mm256_min_epu32(_mm256_add_epi32(a, b), cap); }
    static std::uint32_t Smallest(TVec v) {
        __m128i half = _mm_min_epu32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        // Swapping the 64-bit halves and then the neighbours spreads the minimum: 9 4 7 2 becomes
        // 7 2 7 2, then 2 in every lane, so lane 0 holds the result.
        half = _mm_min_epu32(half, _mm_shuffle_epi32(half, 0x4E));
        half = _mm_min_epu32(half, _mm_shuffle_epi32(half, 0xB1));
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(half));
    }
};

} // namespace

std::uint16_t BestStep16Avx2(const TBestStepJob<std::uint16_t>& job) {
    return BestStepVector<TAvxOps16, std::uint16_t>(job);
}
std::uint32_t BestStep32Avx2(const TBestStepJob<std::uint32_t>& job) {
    return BestStepVector<TAvxOps32, std::uint32_t>(job);
}
void BestChoices16Avx2(const TBestChoiceJob<std::uint16_t>& job) { BestChoicesLoop(job); }
void BestChoices32Avx2(const TBestChoiceJob<std::uint32_t>& job) { BestChoicesLoop(job); }
namespace {
// A block of 16 costs is one vector at 16 bits, two at 32.
std::uint16_t Floors16(const TBestFloorJob<std::uint16_t>& job) {
    return BestFloorsLoop(job, [](const std::uint16_t* p) { return TAvxOps16::Smallest(TAvxOps16::Load(p)); });
}
std::uint32_t Floors32(const TBestFloorJob<std::uint32_t>& job) {
    return BestFloorsLoop(job, [](const std::uint32_t* p) {
        return TAvxOps32::Smallest(TAvxOps32::Min(TAvxOps32::Load(p), TAvxOps32::Load(p + 8)));
    });
}
} // namespace

TBestBlockFns<std::uint16_t> BestBlocks16Avx2() {
    // Filled by position, in the member order Bounds, Floors, Fill of TBestBlockFns.
    return {BestBoundsLoop<std::uint16_t, TLaneMin<TAvxOps16>>, Floors16, BestFillLoop};
}
TBestBlockFns<std::uint32_t> BestBlocks32Avx2() {
    return {BestBoundsLoop<std::uint32_t, TLaneMin<TAvxOps32>>, Floors32, BestFillLoop};
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

std::uint16_t BestStep16Avx2(const TBestStepJob<std::uint16_t>& job) { return BestStep16Portable(job); }
std::uint32_t BestStep32Avx2(const TBestStepJob<std::uint32_t>& job) { return BestStep32Portable(job); }
void BestChoices16Avx2(const TBestChoiceJob<std::uint16_t>& job) { BestChoices16Portable(job); }
void BestChoices32Avx2(const TBestChoiceJob<std::uint32_t>& job) { BestChoices32Portable(job); }
TBestBlockFns<std::uint16_t> BestBlocks16Avx2() { return BestBlocks16Portable(); }
TBestBlockFns<std::uint32_t> BestBlocks32Avx2() { return BestBlocks32Portable(); }

#endif
