#pragma once
// The exact look-ahead search as branch and bound. Included by each build of
// the search (portable, SSE4.1, AVX2) inside that file's own namespace, so the
// differently compiled copies never meet at link time.
//
// A kernel K expands one node: the 16 candidates of a (previous value,
// StepIndex) pair with their values, next StepIndex and error against the
// node's target, invalid 9-bit candidates carrying the starting cost as error.
// It must provide:
//   K::TSample, K::TLanes (Error(c), Value(c), Next(c)), K::Start,
//   int K::Expand(tables, previous, step, target, lanes)   -> smallest error
//   unsigned K::Below(lanes, bound)    -> mask of candidates with error < bound
//   int K::LeafMin(tables, previous, step, target) -> smallest error of a node
//
// Why the result is the plain search's: a node's value is the minimum of the
// starting cost and its candidates' path costs. Every error is >= 0, so a path
// whose first error already reaches the bound cannot get below it, and a child
// searched with bound b - e returns its exact value whenever e + value < b.
// At the top the bound compares (cost, code) pairs: a code before the best one
// may still win with an equal cost, a later one needs a smaller cost. So the
// order in which candidates are tried only changes the speed, never the code.

// The including file brings <algorithm>, <bit>, <cstdint>, <span> and
// codec/SearchVariants.h in first, outside its namespace.

// The value of a node that still has `levels` samples below it (levels >= 1),
// exact when it is below limit, otherwise some value >= limit.
template <class K>
int SearchNode(const TCodecTables& tables, const typename K::TSample* targets, int previous, int step, int levels,
               int limit) {
    typename K::TLanes lanes;
    const int smallest = K::Expand(tables, previous, step, targets[0], lanes);
    int bound = limit < K::Start ? limit : K::Start;
    if (smallest >= bound) return bound;

    // The candidate nearest the target first: it usually leaves a tight bound.
    const int first = std::countr_zero(K::Below(lanes, smallest + 1));
    unsigned pending = 1u << first;
    bool tight = false;
    while (pending != 0) {
        const int code = std::countr_zero(pending);
        pending &= pending - 1;
        const int error = lanes.Error(code);
        if (error < bound) {
            const int rest = levels == 1 ? K::LeafMin(tables, lanes.Value(code), lanes.Next(code), targets[1])
                                         : SearchNode<K>(tables, targets + 1, lanes.Value(code), lanes.Next(code),
                                                         levels - 1, bound - error);
            if (error + rest < bound) bound = error + rest;
        }
        if (!tight) {
            tight = true;
            pending = K::Below(lanes, bound) & ~(1u << first);
        }
    }
    return bound;
}

template <class K>
TSearchResult SearchTop(const TCodecTables& tables, std::span<const typename K::TSample> samples, int previous,
                        int step, int depth, std::int32_t position) {
    const auto count = static_cast<std::int64_t>(samples.size());
    if (position < 0 || position >= count || step < 0 || step > kMaxStepIndex) return {K::Start, 0};
    // The plain search cuts the depth at the last sample; a depth that
    // reaches past it runs to the end of the buffer.
    const auto remaining = static_cast<int>(std::min<std::int64_t>(count - 1 - position, 0x7FFF));
    const int levels = std::clamp(depth, 0, remaining);
    const typename K::TSample* targets = samples.data() + position;

    typename K::TLanes lanes;
    const int smallest = K::Expand(tables, previous, step, targets[0], lanes);
    TSearchResult best{K::Start, 0};
    if (smallest >= K::Start) return best;
    const int first = std::countr_zero(K::Below(lanes, smallest + 1));
    if (levels == 0) return {smallest, static_cast<std::uint16_t>(first)};

    unsigned pending = 1u << first;
    bool tight = false;
    while (pending != 0) {
        const int code = std::countr_zero(pending);
        pending &= pending - 1;
        const int limit = best.Cost + (code < best.Code ? 1 : 0);
        const int error = lanes.Error(code);
        if (error < limit) {
            const int rest = levels == 1 ? K::LeafMin(tables, lanes.Value(code), lanes.Next(code), targets[1])
                                         : SearchNode<K>(tables, targets + 1, lanes.Value(code), lanes.Next(code),
                                                         levels - 1, limit - error);
            const int cost = error + rest;
            if (cost < best.Cost || (cost == best.Cost && code < best.Code))
                best = {cost, static_cast<std::uint16_t>(code)};
        }
        if (!tight) {
            tight = true;
            // A code before the best may still tie; a later one must beat it.
            pending = K::Below(lanes, best.Cost + 1) & ~(1u << first);
        }
    }
    return best;
}
