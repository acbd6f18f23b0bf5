#pragma once
// Vector kernels of the fast search on 128-bit registers (SSE4.1). Included by
// the SSE4.1 and the AVX2 builds inside their target region and namespace.
//
// 8-bit: the 16 candidates fit one register. Adding the levels as bytes wraps
// exactly like the chip, and the error |target - value| of two signed bytes is
// taken as max - min of the same bytes shifted to unsigned, which never
// overflows. 9-bit: 32-bit lanes, so a value past the 16-bit range is seen as
// such and gets the starting cost as its error.

// Levels of a row as +L0, -L0, +L1, -L1, ... in bytes (the chip uses a level as
// an 8-bit quantity).
inline __m128i SignedLevels8(const TCodecTables& tables, int step) {
    const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.LevelTable[step]));
    const __m128i low = _mm_and_si128(row, _mm_set1_epi16(0x00FF));
    const __m128i levels = _mm_packus_epi16(low, low);
    return _mm_unpacklo_epi8(levels, _mm_sub_epi8(_mm_setzero_si128(), levels));
}

// Next StepIndex of each magnitude in bytes 0..7, clamped to 0..31 (the
// saturating add keeps the order of any sum, so the clamp still sees it on the
// right side).
inline __m128i NextStepsByMagnitude(const TCodecTables& tables, int step) {
    const __m128i adapt = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(tables.AdaptTable[step]));
    const __m128i next = _mm_adds_epi8(_mm_set1_epi8(static_cast<char>(step)), adapt);
    return _mm_min_epi8(_mm_max_epi8(next, _mm_setzero_si128()), _mm_set1_epi8(kMaxStepIndex));
}

// The same in code order: both signs of a magnitude share it.
inline __m128i NextSteps(const TCodecTables& tables, int step) {
    const __m128i next = NextStepsByMagnitude(tables, step);
    return _mm_unpacklo_epi8(next, next);
}

inline __m128i Errors8(__m128i values, int target) {
    const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i u = _mm_xor_si128(values, bias);
    const __m128i t = _mm_set1_epi8(static_cast<char>(target ^ 0x80));
    return _mm_sub_epi8(_mm_max_epu8(u, t), _mm_min_epu8(u, t));
}

inline int MinOf16Bytes(__m128i errors) {
    const __m128i half = _mm_min_epu8(errors, _mm_srli_si128(errors, 8));
    return _mm_cvtsi128_si32(_mm_minpos_epu16(_mm_cvtepu8_epi16(half))) & 0xFFFF;
}

struct TSseKernel8 {
    using TSample = std::int8_t;
    static constexpr int Start = TResolution8::StartCost;
    struct TLanes {
        __m128i Errors;
        alignas(16) std::uint8_t E[16];
        alignas(16) std::int8_t V[16];
        alignas(16) std::int8_t N[16];
        int Error(int c) const { return E[c]; }
        int Value(int c) const { return V[c]; }
        int Next(int c) const { return N[c]; }
    };

    static int Expand(const TCodecTables& tables, int previous, int step, int target, TLanes& lanes) {
        const __m128i values = _mm_add_epi8(_mm_set1_epi8(static_cast<char>(previous)), SignedLevels8(tables, step));
        lanes.Errors = Errors8(values, target);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.E), lanes.Errors);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.V), values);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.N), NextSteps(tables, step));
        return MinOf16Bytes(lanes.Errors);
    }

    static unsigned Below(const TLanes& lanes, int bound) {
        if (bound > 255) return 0xFFFF;
        if (bound <= 0) return 0;
        const __m128i limit = _mm_set1_epi8(static_cast<char>(bound - 1));
        const __m128i within = _mm_cmpeq_epi8(_mm_min_epu8(lanes.Errors, limit), lanes.Errors);
        return static_cast<unsigned>(_mm_movemask_epi8(within));
    }

    static int LeafMin(const TCodecTables& tables, int previous, int step, int target) {
        const __m128i values = _mm_add_epi8(_mm_set1_epi8(static_cast<char>(previous)), SignedLevels8(tables, step));
        return MinOf16Bytes(Errors8(values, target));
    }
};

inline __m128i Errors9(__m128i values, __m128i target) {
    const __m128i outside = _mm_or_si128(_mm_cmpgt_epi32(values, _mm_set1_epi32(TResolution9::MaxValue)),
                                         _mm_cmplt_epi32(values, _mm_set1_epi32(TResolution9::MinValue)));
    const __m128i errors = _mm_abs_epi32(_mm_sub_epi32(target, values));
    return _mm_blendv_epi8(errors, _mm_set1_epi32(TResolution9::StartCost), outside);
}

inline int MinOf4(__m128i m) {
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0x4E));
    m = _mm_min_epi32(m, _mm_shuffle_epi32(m, 0xB1));
    return _mm_cvtsi128_si32(m);
}

struct TSseKernel9 {
    using TSample = std::int16_t;
    static constexpr int Start = TResolution9::StartCost;
    struct TLanes {
        __m128i Errors[4];
        alignas(16) std::int32_t E[16];
        alignas(16) std::int32_t V[16];
        alignas(16) std::int8_t N[16];
        int Error(int c) const { return E[c]; }
        int Value(int c) const { return V[c]; }
        int Next(int c) const { return N[c]; }
    };

    // Candidates in code order: +L0, -L0, +L1, -L1, ... scaled by 128, four a register.
    static void Values(const TCodecTables& tables, int previous, int step, __m128i values[4]) {
        const __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tables.LevelTable[step]));
        const __m128i low = _mm_slli_epi32(_mm_cvtepi16_epi32(row), 7);
        const __m128i high = _mm_slli_epi32(_mm_cvtepi16_epi32(_mm_srli_si128(row, 8)), 7);
        const __m128i zero = _mm_setzero_si128();
        const __m128i lowNeg = _mm_sub_epi32(zero, low);
        const __m128i highNeg = _mm_sub_epi32(zero, high);
        const __m128i base = _mm_set1_epi32(previous);
        values[0] = _mm_add_epi32(base, _mm_unpacklo_epi32(low, lowNeg));
        values[1] = _mm_add_epi32(base, _mm_unpackhi_epi32(low, lowNeg));
        values[2] = _mm_add_epi32(base, _mm_unpacklo_epi32(high, highNeg));
        values[3] = _mm_add_epi32(base, _mm_unpackhi_epi32(high, highNeg));
    }

    static int Expand(const TCodecTables& tables, int previous, int step, int target, TLanes& lanes) {
        __m128i values[4];
        Values(tables, previous, step, values);
        const __m128i t = _mm_set1_epi32(target);
        for (int i = 0; i < 4; ++i) {
            lanes.Errors[i] = Errors9(values[i], t);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.E + 4 * i), lanes.Errors[i]);
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.V + 4 * i), values[i]);
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.N), NextSteps(tables, step));
        return MinOf4(_mm_min_epi32(_mm_min_epi32(lanes.Errors[0], lanes.Errors[1]),
                                    _mm_min_epi32(lanes.Errors[2], lanes.Errors[3])));
    }

    static unsigned Below(const TLanes& lanes, int bound) {
        const __m128i b = _mm_set1_epi32(bound);
        unsigned mask = 0;
        for (int i = 0; i < 4; ++i)
            mask |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(b, lanes.Errors[i]))))
                    << (4 * i);
        return mask;
    }

    static int LeafMin(const TCodecTables& tables, int previous, int step, int target) {
        __m128i values[4];
        Values(tables, previous, step, values);
        const __m128i t = _mm_set1_epi32(target);
        return MinOf4(_mm_min_epi32(_mm_min_epi32(Errors9(values[0], t), Errors9(values[1], t)),
                                    _mm_min_epi32(Errors9(values[2], t), Errors9(values[3], t))));
    }
};

template <class R> using TSseKernel = std::conditional_t<R::Bits == 8, TSseKernel8, TSseKernel9>;
