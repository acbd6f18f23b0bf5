#pragma once
// Leaving out whole blocks of 16 states whose lower bound is far above the
// sample's least: a block's bound is the smallest cost its contributors bring
// from the row before (by that row's smallest cost per block) plus its least
// error (BestBounds.h). A block left out gets its bound in every value, a
// lower bound of every cost in it, so the pass stays a lower bound.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "codec/BestLattice.h"
#include "codec/BestSearchDetail.h"

// The blocks of values lo..hi-1 (multiples of 16), one bit each.
inline std::uint32_t BestSpanMask(int lo, int hi) {
    const int blocks = (hi - lo) / 16;
    return (blocks >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << blocks) - 1) << (lo / 16);
}

// Every value's error at a sample, saturated at the cap, by the error's
// constant second difference: it is a square in the value. Sixteen chains,
// each over every sixteenth value, so that the loop vectorises; every error
// of either resolution fits 32 bits (below 2^26).
template <class TRes, class TCost> void BestAllErrors(typename TRes::TSample target, TCost cap, TCost* errors) {
    constexpr int chains = 16;
    static_assert(TRes::Values % chains == 0);
    const auto cost = [&](int index) { return static_cast<std::int32_t>(TRes::Cost(target, index)); };
    const std::int32_t second = (cost(2) - 2 * cost(1) + cost(0)) * chains * chains;
    const auto most = static_cast<std::int32_t>(std::min<std::uint64_t>(cap, 0x7FFFFFFF));
    std::int32_t e[chains];
    std::int32_t step[chains];
    for (int j = 0; j < chains; ++j) {
        e[j] = cost(j);
        step[j] = cost(j + chains) - e[j];
    }
    for (int i = 0; i < TRes::Values; i += chains)
        for (int j = 0; j < chains; ++j) {
            errors[i + j] = static_cast<TCost>(e[j] < most ? e[j] : most);
            e[j] += step[j];
            step[j] += second;
        }
}

template <class TRes, class TCost> struct TBestBlocks {
    static constexpr int V = TRes::Values;
    static constexpr int Count = V / 16;

    TBestBlocks(const TBestLattice& lattice, TBestBlockFns<TCost> fns, TCost cap)
        : Lattice(lattice), Fns(fns), Cap(cap), Pairs(MinsSize()), Floor(32 * Count), Least(Count), Wanted(32),
          Sources(32) {
        for (int n = 0; n < 32; ++n)
            for (int k = lattice.Begin[n]; k < lattice.Begin[n + 1]; ++k)
                Sources[static_cast<std::size_t>(n)] |= std::uint32_t{1} << lattice.Source[static_cast<std::size_t>(k)];
    }

    TCost Sum(TCost a, TCost b) const { return static_cast<TCost>(std::min<std::uint64_t>(std::uint64_t{a} + b, Cap)); }
    std::size_t MinsSize() const { return static_cast<std::size_t>(32 * Lattice.BlockStride); }

    // Each block's smallest cost of padded rows (Stride apart), with the
    // padding: the other end where values wrap, else the cap.
    void MinsOf(const TCost* rows, TCost* mins) const {
        const int pad = Lattice.BlockPad;
        for (int n = 0; n < 32; ++n) {
            const TCost* row = rows + n * Lattice.Stride + Lattice.Pad;
            TCost* to = mins + n * Lattice.BlockStride + pad;
            for (int b = 0; b < Count; ++b) to[b] = *std::min_element(row + 16 * b, row + 16 * b + 16);
        }
        PadMins(mins);
    }
    // Where values do not wrap, the padding keeps the cap the block minima
    // are made with (TBestRows keeps them so).
    void PadMins(TCost* mins) const {
        if (!TRes::Wraps) return;
        const int pad = Lattice.BlockPad;
        for (int n = 0; n < 32; ++n) {
            TCost* row = mins + n * Lattice.BlockStride;
            for (int p = 0; p < pad; ++p) {
                row[p] = row[pad + ((p - pad) % Count + Count) % Count];
                row[pad + Count + p] = row[pad + p % Count];
            }
        }
    }

    // Every block's bound from the row before's block minima and this
    // sample's errors (convex in the value, least at `nearest` or the one
    // after), and which blocks are wanted; returns the threshold, the
    // smallest bound plus the margin.
    TCost Prepare(const TCost* mins, const TCost* errors, int nearest, TCost margin) {
        for (int b = 0; b < Count; ++b) {
            const int lo = 16 * b;
            Least[b] = std::min(errors[std::clamp(nearest, lo, lo + 15)], errors[std::clamp(nearest + 1, lo, lo + 15)]);
        }
        const TCost threshold = Fns.Bounds(TBestBoundJob<TCost>{
            mins, Pairs.data(), Floor.data(), Wanted.data(), Least.data(), Lattice.Begin, Lattice.BlockOffset.data(),
            Lattice.Straddles.data(), Count, Lattice.BlockStride, Cap, margin});
        // A gap of a block between wanted ones is computed too: one longer
        // span runs faster than two short ones.
        for (std::uint32_t& mask : Wanted) mask |= (mask << 1) & (mask >> 1);
        return threshold;
    }

    // Row n of a step by blocks: each run of wanted blocks by the step (`job`
    // as for the whole row, its Keep where the row's kept blocks go), the
    // others from their bounds, into `row` (padded, its value 0), the block
    // minima into `mins`. Returns the row's least cost.
    template <class TStep> TCost StepRow(TStep step, TBestStepJob<TCost> job, TCost* row, TCost* mins, int n) const {
        for (std::uint32_t mask = Wanted[static_cast<std::size_t>(n)]; mask;) {
            const int b = std::countr_zero(mask);
            const int e = b + std::countr_one(mask >> b);
            mask &= e >= 32 ? 0 : ~std::uint32_t{0} << e;
            job.Lo = 16 * b;
            job.Hi = 16 * e;
            step(job);
            job.Keep += 16 * (e - b);
        }
        return Finish(row, mins, n, job.Bias);
    }

    // Row n (padded, its value 0) once its wanted blocks are computed: the
    // others' values, and every block's smallest cost to `mins` (the row's);
    // returns the row's least.
    TCost Finish(TCost* row, TCost* mins, int n, TCost bias) const {
        return Fns.Floors(TBestFloorJob<TCost>{row, mins, Wanted[n], Floor.data() + n * Count, Count, bias});
    }

    // The rows of the row before that the wanted blocks read, a bit each.
    std::uint32_t SourceRows() const {
        std::uint32_t rows = 0;
        for (int n = 0; n < 32; ++n)
            if (Wanted[static_cast<std::size_t>(n)]) rows |= Sources[static_cast<std::size_t>(n)];
        return rows;
    }

    const TBestLattice& Lattice;
    TBestBlockFns<TCost> Fns;
    TCost Cap;
    std::vector<TCost> Pairs;
    std::vector<TCost> Floor;           // each block's bound, 32 rows of Count
    std::vector<TCost> Least;           // each block's least error at this sample
    std::vector<std::uint32_t> Wanted;  // each row's blocks computed, one bit each
    std::vector<std::uint32_t> Sources; // each row's contributors' rows, one bit each
};
