#pragma once
// Lower bounds of whole blocks of states and the rows made from them, written
// as plain loops that the compiler vectorises for the build's instruction set
// (included by the builds inside their target region).
// TMin::Into<Count>(least, from): least[b] = min(least[b], from[b]) for each b.
template <class TCost, int Count, class TMin> TCost BestBoundsOf(const TBestBoundJob<TCost>& job) {
    const int all = 32 * job.BlockStride;
    const TCost* __restrict const mins = job.Mins;
    TCost* __restrict const pairs = job.Pairs;
    // The last entry of a row pairs with the next row's first: the padding on
    // the right is one block wider than any contributor reads.
    for (int j = 0; j + 1 < all; ++j) pairs[j] = mins[j + 1] < mins[j] ? mins[j + 1] : mins[j];
    pairs[all - 1] = mins[all - 1];
    const TCost cap = job.Cap;
    TCost least[Count];
    TCost room[Count]; // bound + error saturated at the cap, as bound + min(error, cap - bound)
    for (int b = 0; b < Count; ++b) room[b] = job.Least[b];
    TCost lowest = cap;
    for (int n = 0; n < 32; ++n) {
        for (int b = 0; b < Count; ++b) least[b] = cap;
        for (int k = job.Begin[n]; k < job.Begin[n + 1]; ++k) {
            const TCost* __restrict from = (job.Straddles[k] ? pairs : mins) + job.BlockOffset[k];
            TMin::template Into<Count>(least, from);
        }
        TCost* __restrict floor = job.Floor + n * Count;
        for (int b = 0; b < Count; ++b) {
            const TCost space = static_cast<TCost>(cap - least[b]);
            floor[b] = static_cast<TCost>(least[b] + (room[b] < space ? room[b] : space));
            lowest = floor[b] < lowest ? floor[b] : lowest;
        }
    }
    const TCost space = static_cast<TCost>(cap - lowest);
    const TCost threshold = static_cast<TCost>(lowest + (job.Margin < space ? job.Margin : space));
    for (int n = 0; n < 32; ++n) {
        const TCost* floor = job.Floor + n * Count;
        std::uint32_t mask = 0;
        for (int b = 0; b < Count; ++b) mask |= static_cast<std::uint32_t>(floor[b] < threshold) << b;
        job.Wanted[n] = mask;
    }
    return threshold;
}

template <class TCost, class TMin = struct TPlainMin> TCost BestBoundsLoop(const TBestBoundJob<TCost>& job) {
    return job.Count == 16 ? BestBoundsOf<TCost, 16, TMin>(job) : BestBoundsOf<TCost, 32, TMin>(job);
}

struct TPlainMin {
    template <int Count, class TCost> static void Into(TCost* least, const TCost* from) {
        for (int b = 0; b < Count; ++b) least[b] = from[b] < least[b] ? from[b] : least[b];
    }
};

// The same on the lanes of one instruction set (TOps of BestKernel.h).
template <class TOps> struct TLaneMin {
    template <int Count, class TCost> static void Into(TCost* least, const TCost* from) {
        for (int b = 0; b < Count; b += TOps::Lanes)
            TOps::Store(least + b, TOps::Min(TOps::Load(least + b), TOps::Load(from + b)));
    }
};

// least16(p): the smallest of 16 costs from p. Returns the row's least.
template <class TCost, int Count, class TLeast16>
TCost BestFloorsOf(const TBestFloorJob<TCost>& job, TLeast16 least16) {
    // The bounds and their least by loops of a fixed count that vectorise,
    // then each kind of block by its own loop over the mask: a test of each
    // block would be mispredicted, and a running least carried from block
    // to block waits on the one before.
    const TCost bias = job.Bias;
    const std::uint32_t wanted = job.Wanted;
    TCost* __restrict const mins = job.Mins;
    const TCost* __restrict const floor = job.Floor;
    TCost least = static_cast<TCost>(~TCost{0});
    for (int b = 0; b < Count; ++b) {
        const auto value = static_cast<TCost>(floor[b] - bias);
        mins[b] = value;
        // All ones where the block is wanted: its least comes below.
        const auto other = static_cast<TCost>(value | (TCost{0} - static_cast<TCost>(wanted >> b & 1)));
        least = other < least ? other : least;
    }
    // A row with no block wanted is written only once a step reads it
    // (TBestRows::Fill): most such rows never are.
    constexpr std::uint32_t all = Count >= 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << Count) - 1;
    for (std::uint32_t mask = wanted ? ~wanted & all : 0; mask; mask &= mask - 1) {
        const int b = std::countr_zero(mask);
        const auto value = static_cast<TCost>(floor[b] - bias);
        TCost* __restrict values = job.Row + 16 * b;
        for (int k = 0; k < 16; ++k) values[k] = value;
    }
    for (std::uint32_t mask = wanted; mask; mask &= mask - 1) {
        const int b = std::countr_zero(mask);
        const TCost value = least16(job.Row + 16 * b);
        mins[b] = value;
        least = value < least ? value : least;
    }
    return least;
}

template <class TCost, class TLeast16> TCost BestFloorsLoop(const TBestFloorJob<TCost>& job, TLeast16 least16) {
    return job.Count == 16 ? BestFloorsOf<TCost, 16>(job, least16) : BestFloorsOf<TCost, 32>(job, least16);
}

// A row's blocks, none of them wanted, each filled with its entry in mins.
template <class TCost, int Count> void BestFillOf(TCost* row, const TCost* mins) {
    for (int b = 0; b < Count; ++b) {
        const TCost value = mins[b];
        TCost* __restrict values = row + 16 * b;
        for (int k = 0; k < 16; ++k) values[k] = value;
    }
}
template <class TCost> void BestFillLoop(TCost* row, const TCost* mins, int count) {
    return count == 16 ? BestFillOf<TCost, 16>(row, mins) : BestFillOf<TCost, 32>(row, mins);
}
