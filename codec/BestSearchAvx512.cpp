// The AVX-512BW build of the exact search's step, chosen at run time when the
// processor has it: the AVX2 kernel on vectors twice as wide, with 256-bit
// instructions for a rest of 16 values.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/BestSearchDetail.h"
#include "codec/SearchVariants.h"

#if ZOVIRAVA_SEARCH_X86
// GCC 12's AVX-512 intrinsics fill unused operands from a self-initialised
// variable, which its own uninitialised-use warnings then report.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
#endif

namespace {
#include "codec/BestBounds.h"
#include "codec/BestKernel.h"

// Supplies the 512-bit versions of the search's step at both narrow cost widths, and of the block
// functions at 32 bits only; 16-bit passes keep the AVX2 block functions. Operation structs plug
// into the shared kernel templates, which are compiled here under their own target and in an
// unnamed namespace. Callers must ask BestAvx512Available before using the vector functions, as
// the selectors in BestSearch.cpp do. Where x86 support is compiled out, that check answers false
// and the other names forward to the portable build.
struct TZmmOps16 {
    using TVec = __m512i;
    static constexpr int Lanes = 32;
    static TVec Load(const std::uint16_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint16_t* p, TVec v) { _mm512_storeu_si512(p, v); }
    static TVec Set1(std::uint16_t x) { return _mm512_set1_epi16(static_cast<short>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm512_min_epu16(a, b); }
    // This subtraction wraps below zero, unlike the saturating add, so what is taken off must not
    // exceed the cost. The step's Bias meets this, being the smallest cost of the previous rows.
    static TVec Sub(TVec a, TVec b) { return _mm512_sub_epi16(a, b); }
    static TVec AddCapped(TVec a, TVec b, TVec) { return _mm512_adds_epu16(a, b); }
    static std::uint16_t Smallest(TVec v) {
        // The position-finding minimum exists only for eight 16-bit lanes, so 32 lanes are folded
        // to 16 and then to 8 first. This extract needs only AVX-512F; the 32x8 form would need
        // DQ, which the target list does not include.
        const __m256i quarter = _mm256_min_epu16(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
        const __m128i half = _mm_min_epu16(_mm256_castsi256_si128(quarter), _mm256_extracti128_si256(quarter, 1));
        return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(half)));
    }
};

// Takes the 16 values a 32-lane loop can leave over, since Lo and Hi are multiples of 16: a range
// of 48 values is one 512-bit vector and one of these.
struct TYmmOps16 {
    using TVec = __m256i;
    static constexpr int Lanes = 16;
    static TVec Load(const std::uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(std::uint16_t* p, TVec v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static TVec Set1(std::uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm256_min_epu16(a, b); }
    static TVec Sub(TVec a, TVec b) { return _mm256_sub_epi16(a, b); }
    static TVec AddCapped(TVec a, TVec b, TVec) { return _mm256_adds_epu16(a, b); }
    static std::uint16_t Smallest(TVec v) {
        const __m128i half = _mm_min_epu16(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        return static_cast<std::uint16_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(half)));
    }
};

struct TZmmOps32 {
    using TVec = __m512i;
    static constexpr int Lanes = 16;
    static TVec Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint32_t* p, TVec v) { _mm512_storeu_si512(p, v); }
    static TVec Set1(std::uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    static TVec Min(TVec a, TVec b) { return _mm512_min_epu32(a, b); }
    static TVec Sub(TVec a, TVec b) { return _mm512_sub_epi32(a, b); }
    // The sum wraps at 2^32 before the minimum is taken, so cap plus the largest error has to stay
    // below that.
    static TVec AddCapped(TVec a, TVec b, TVec cap) { return _mm512_min_epu32(_mm512_add_epi32(a, b), cap); }
    static std::uint32_t Smallest(TVec v) { return _mm512_reduce_min_epu32(v); }
};

// A block of 16 costs is one vector.
std::uint32_t Floors32(const TBestFloorJob<std::uint32_t>& job) {
    return BestFloorsLoop(job, [](const std::uint32_t* p) { return TZmmOps32::Smallest(TZmmOps32::Load(p)); });
}

} // namespace

// BW provides the 16-bit operations on 512-bit vectors. VL is required too because the target list
// lets the compiler use its 256-bit forms anywhere in this build. AVX2 is not tested here; the
// selectors establish it first.
bool BestAvx512Available() { return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl"); }

std::uint16_t BestStep16Avx512(const TBestStepJob<std::uint16_t>& job) {
    return BestStepVector<TZmmOps16, std::uint16_t, TYmmOps16>(job);
}
std::uint32_t BestStep32Avx512(const TBestStepJob<std::uint32_t>& job) {
    // No narrower struct is passed: 16 lanes match the multiples of 16 that bound the range, so
    // nothing is left over.
    return BestStepVector<TZmmOps32, std::uint32_t>(job);
}
TBestBlockFns<std::uint32_t> BestBlocks32Avx512() {
    return {BestBoundsLoop<std::uint32_t, TLaneMin<TZmmOps32>>, Floors32, BestFillLoop};
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

// With false here, the selectors take the AVX2 names instead of the AVX-512 ones.
bool BestAvx512Available() { return false; }
std::uint16_t BestStep16Avx512(const TBestStepJob<std::uint16_t>& job) { return BestStep16Portable(job); }
std::uint32_t BestStep32Avx512(const TBestStepJob<std::uint32_t>& job) { return BestStep32Portable(job); }
TBestBlockFns<std::uint32_t> BestBlocks32Avx512() { return BestBlocks32Portable(); }

#endif
