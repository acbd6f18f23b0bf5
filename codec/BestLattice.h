#pragma once
// The decoder's state space as the exact search walks it, one struct per
// resolution with the same shape, so the search itself is written once.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/CodecTables.h"
#include "codec/Encoder.h"

// 8-bit: value index = value + 128; a code shifts it by its level modulo 256.
struct TBestRes8 {
    using TSample = std::int8_t;
    static constexpr int Values = 256;
    static constexpr bool Wraps = true;
    // Errors from which a state is first left out of the computation (its
    // cost replaced by a lower bound), then after a failed check: squared
    // errors of 16 and 64 steps.
    static constexpr std::uint64_t SkipErrors[2] = {256, 4096};
    // Then blocks whose bound is this far above the least are left out
    // (TBestBlocks); none here: 8-bit material fits the error limits.
    static constexpr std::array<std::uint64_t, 0> SkipMargins{};
    static constexpr std::uint64_t SkipErrorBeforeMargins = SkipErrors[0];
    // At a level that leaves states out, the merge check follows the states
    // that cost less than the level's limit over this more than the least:
    // about three steps of value at the first limit (bench/README.md).
    static constexpr int NearShare = 32;
    static int StartIndex(std::span<const TSample> samples) { return samples[0] + 128; }
    // The chip adds the level as an 8-bit quantity.
    static int Shift(const TCodecTables& tables, int step, int code) {
        const int level = static_cast<std::uint8_t>(tables.LevelTable[step][code / 2]);
        return code % 2 == 0 ? level : -level;
    }
    // The value index with the smallest error.
    static int Nearest(TSample target) { return target + 128; }
    // The cost of one sample: the squared error itself.
    static std::uint64_t Cost(TSample target, int index) {
        const std::int64_t e = target - (index - 128);
        return static_cast<std::uint64_t>(e * e);
    }
};

// 9-bit: value index = value / 128 + 256 (values are multiples of 128).
struct TBestRes9 {
    using TSample = std::int16_t;
    static constexpr int Values = 512;
    static constexpr bool Wraps = false;
    // As at 8 bits, in this resolution's cost units: about 8 and 128 steps of 128.
    static constexpr std::uint64_t SkipErrors[2] = {4096, std::uint64_t{1} << 20};
    // Loud noise's path runs up to about 2^21 above the least (bench/README.md).
    static constexpr std::array<std::uint64_t, 3> SkipMargins{std::uint64_t{1} << 19, std::uint64_t{1} << 21,
                                                              std::uint64_t{1} << 23};
    // Where the margins follow (costs wide enough for loud material: what did
    // not fit 16 bits), the first limit is twice as wide: a loud path strays
    // further from the nearest values, and each stretch it fails on is
    // searched again by blocks, dearer per sample (bench/README.md).
    static constexpr std::uint64_t SkipErrorBeforeMargins = std::uint64_t{1} << 13;
    // About four steps of 128 at the first limit.
    static constexpr int NearShare = 4;
    static int StartIndex(std::span<const TSample> samples) { return FirstSample9(samples[0]) * 2 + 256; }
    static int Shift(const TCodecTables& tables, int step, int code) {
        const int level = tables.LevelTable[step][code / 2];
        return code % 2 == 0 ? level : -level;
    }
    static int Nearest(TSample target) { return (target >> 7) + 256; }
    // With target = 128q + r (0 <= r < 128) and d = q - k for value 128k, the
    // squared error is 256 * d * (64d + r) + r^2. Within one sample r^2 is the
    // same for every state, so d * (64d + r) + 64 (at least 1, below 2^24)
    // orders the states exactly as the squared error does.
    static std::uint64_t Cost(TSample target, int index) {
        const std::int64_t q = target >> 7;
        const std::int64_t r = target - q * 128;
        const std::int64_t d = q - (index - 256);
        return static_cast<std::uint64_t>(d * (64 * d + r) + 64);
    }
};

// For each next StepIndex, the (previous StepIndex, code) pairs leading to it,
// in tie order: smaller code first, then smaller previous StepIndex. A pair
// that repeats an earlier one's step and shift can never win and is left out.
struct TBestLattice {
    std::int16_t Begin[33] = {};
    std::vector<std::int16_t> Source;
    std::vector<std::int16_t> Shift;
    std::vector<std::uint8_t> Code;
    std::vector<std::int32_t> Offset; // Source * Stride - Shift, as the step reads it
    int Pad = 0;                      // padding either side of a cost row: the largest shift, in whole blocks of 16
    int Stride = 0;                   // Values + 2 * Pad
    // The same by blocks of 16 values, for the bounds of whole blocks: the
    // values a contributor brings to block b come from the row before's
    // blocks b + q and, unless its shift is a multiple of 16, b + q + 1.
    std::vector<std::int32_t> BlockOffset; // Source * BlockStride + BlockPad + q
    std::vector<std::uint8_t> Straddles;   // the shift is not a multiple of 16
    int BlockPad = 0;
    int BlockStride = 0;
};

template <class TRes> TBestLattice BuildLattice(const TCodecTables& tables) {
    TBestLattice lattice;
    for (int n = 0; n < 32; ++n) {
        lattice.Begin[n] = static_cast<std::int16_t>(lattice.Source.size());
        const std::size_t first = lattice.Source.size();
        for (int code = 0; code < 16; ++code)
            for (int step = 0; step < 32; ++step) {
                if (AdaptStepIndex(tables, static_cast<std::int8_t>(step), code / 2) != n) continue;
                const int shift = TRes::Shift(tables, step, code);
                // At 9 bits a shift of the whole range never stays inside it.
                if (!TRes::Wraps && (shift >= TRes::Values || shift <= -TRes::Values)) continue;
                bool repeated = false;
                for (std::size_t k = first; k < lattice.Source.size(); ++k)
                    repeated |= lattice.Source[k] == step && lattice.Shift[k] == shift;
                if (repeated) continue;
                lattice.Source.push_back(static_cast<std::int16_t>(step));
                lattice.Shift.push_back(static_cast<std::int16_t>(shift));
                lattice.Code.push_back(static_cast<std::uint8_t>(code));
            }
    }
    lattice.Begin[32] = static_cast<std::int16_t>(lattice.Source.size());
    int widest = 1;
    for (std::int16_t shift : lattice.Shift) widest = std::max(widest, shift < 0 ? -shift : static_cast<int>(shift));
    lattice.Pad = (widest + 15) / 16 * 16;
    lattice.Stride = TRes::Values + 2 * lattice.Pad;
    for (std::size_t k = 0; k < lattice.Source.size(); ++k)
        lattice.Offset.push_back(lattice.Source[k] * lattice.Stride - lattice.Shift[k]);
    lattice.BlockPad = lattice.Pad / 16 + 1;
    lattice.BlockStride = TRes::Values / 16 + 2 * lattice.BlockPad;
    for (std::size_t k = 0; k < lattice.Source.size(); ++k) {
        const int from = -lattice.Shift[k]; // value 0 of a block comes from `from` in the row before
        const int q = from >= 0 ? from / 16 : -((15 - from) / 16);
        lattice.BlockOffset.push_back(lattice.Source[k] * lattice.BlockStride + lattice.BlockPad + q);
        lattice.Straddles.push_back(static_cast<std::uint8_t>((from & 15) != 0));
    }
    return lattice;
}
