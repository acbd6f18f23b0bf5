// The AVX2 build of the fast search, chosen at run time when the processor has
// it. The 8-bit candidates already fill one 128-bit register; the 9-bit ones
// need 32-bit lanes and take two 256-bit registers instead of four.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <type_traits>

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
#include "codec/SearchFast.h"
#include "codec/SearchKernelSse.h"

inline __m256i Errors9(__m256i values, __m256i target) {
    const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi32(values, _mm256_set1_epi32(TResolution9::MaxValue)),
                                            _mm256_cmpgt_epi32(_mm256_set1_epi32(TResolution9::MinValue), values));
    const __m256i errors = _mm256_abs_epi32(_mm256_sub_epi32(target, values));
    return _mm256_blendv_epi8(errors, _mm256_set1_epi32(TResolution9::StartCost), outside);
}

inline int MinOf8(__m256i m) {
    return MinOf4(_mm_min_epi32(_mm256_castsi256_si128(m), _mm256_extracti128_si256(m, 1)));
}

// Spreads bits 0..7 to the even bits 0..14.
inline unsigned SpreadBits(unsigned x) {
    x = (x | x << 4) & 0x0F0Fu;
    x = (x | x << 2) & 0x3333u;
    return (x | x << 1) & 0x5555u;
}

struct TAvxKernel9 {
    using TSample = std::int16_t;
    static constexpr int Start = TResolution9::StartCost;
    // The adding codes (magnitude 0..7) in lanes 0..7, the subtracting ones in
    // lanes 8..15: no shuffling into code order, the accessors map instead.
    struct TLanes {
        __m256i Errors[2];
        alignas(32) std::int32_t E[16];
        alignas(32) std::int32_t V[16];
        std::int8_t N[8];
        static int Lane(int c) { return (c & 1) * 8 + (c >> 1); }
        int Error(int c) const { return E[Lane(c)]; }
        int Value(int c) const { return V[Lane(c)]; }
        int Next(int c) const { return N[c >> 1]; }
    };

    static __m256i Levels(const TCodecTables& tables, int step) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.LevelTable[step]));
        return _mm256_slli_epi32(_mm256_cvtepi16_epi32(row), 7);
    }

    static int Expand(const TCodecTables& tables, int previous, int step, int target, TLanes& lanes) {
        const __m256i levels = Levels(tables, step);
        const __m256i base = _mm256_set1_epi32(previous);
        const __m256i t = _mm256_set1_epi32(target);
        const __m256i up = _mm256_add_epi32(base, levels);
        const __m256i down = _mm256_sub_epi32(base, levels);
        lanes.Errors[0] = Errors9(up, t);
        lanes.Errors[1] = Errors9(down, t);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.E), lanes.Errors[0]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.E + 8), lanes.Errors[1]);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.V), up);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes.V + 8), down);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(lanes.N), NextStepsByMagnitude(tables, step));
        return MinOf8(_mm256_min_epi32(lanes.Errors[0], lanes.Errors[1]));
    }

    static unsigned Below(const TLanes& lanes, int bound) {
        const __m256i b = _mm256_set1_epi32(bound);
        const auto up =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(b, lanes.Errors[0]))));
        const auto down =
            static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(b, lanes.Errors[1]))));
        return SpreadBits(up) | SpreadBits(down) << 1;
    }

    // Only the smallest error counts here, so the two signs need not be put in
    // code order: one register holds the eight levels, each tried both ways.
    static int LeafMin(const TCodecTables& tables, int previous, int step, int target) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.LevelTable[step]));
        const __m256i levels = _mm256_slli_epi32(_mm256_cvtepi16_epi32(row), 7);
        const __m256i distance = _mm256_set1_epi32(target - previous);
        const __m256i start = _mm256_set1_epi32(Start);
        // Both values within -32768..32767; a negative level cannot come from
        // our tables but is still handled like the plain search does.
        const __m256i upOutside =
            _mm256_or_si256(_mm256_cmpgt_epi32(levels, _mm256_set1_epi32(TResolution9::MaxValue - previous)),
                            _mm256_cmpgt_epi32(_mm256_set1_epi32(TResolution9::MinValue - previous), levels));
        const __m256i downOutside =
            _mm256_or_si256(_mm256_cmpgt_epi32(levels, _mm256_set1_epi32(previous - TResolution9::MinValue)),
                            _mm256_cmpgt_epi32(_mm256_set1_epi32(previous - TResolution9::MaxValue), levels));
        const __m256i up = _mm256_blendv_epi8(_mm256_abs_epi32(_mm256_sub_epi32(distance, levels)), start, upOutside);
        const __m256i down =
            _mm256_blendv_epi8(_mm256_abs_epi32(_mm256_add_epi32(distance, levels)), start, downOutside);
        return MinOf8(_mm256_min_epi32(up, down));
    }
};

// The 8-bit candidates fill one 128-bit register already.
template <class R> using TAvxKernel = std::conditional_t<R::Bits == 8, TSseKernel8, TAvxKernel9>;

} // namespace

template <class R>
TSearchResult SearchAvx2(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                         typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                         std::int32_t position) {
    return SearchTop<TAvxKernel<R>>(tables, samples, previous, stepIndex, depth, position);
}

template TSearchResult SearchAvx2<TResolution8>(const TCodecTables&, std::span<const std::int8_t>, std::int8_t,
                                                std::int8_t, std::int16_t, std::int32_t);
template TSearchResult SearchAvx2<TResolution9>(const TCodecTables&, std::span<const std::int16_t>, std::int16_t,
                                                std::int8_t, std::int16_t, std::int32_t);

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
