// The portable build of the fast search: plain loops over the 16 candidates,
// for processors without the vector instructions and as the tested fallback.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <type_traits>

#include "codec/SearchVariants.h"

namespace {

#include "codec/SearchFast.h"

// Codes pair up by magnitude: code 2 * m adds level m and code 2 * m + 1 subtracts it, so code 5
// is level 2 subtracted.
template <class R> struct TPortableKernel {
    using TSample = typename R::TSample;
    static constexpr int Start = R::StartCost;
    struct TLanes {
        int E[16];
        // Expand's narrowing cast may cut a value that R::InRange rejects. Such a candidate has
        // Start as its error and the searches keep their limits at or below Start, so the cut
        // value is never followed.
        TSample V[16];
        std::int8_t N[16];
        int Error(int c) const { return E[c]; }
        int Value(int c) const { return V[c]; }
        int Next(int c) const { return N[c]; }
    };

    // A value the chip cannot hold keeps the starting cost as its error: no
    // bound ever lets it through, and a node with nothing else is worth Start.
    static int ErrorOf(int target, std::int32_t value) { return R::InRange(value) ? std::abs(target - value) : Start; }

    // Fills all three lane arrays in one pass and returns the smallest error, at most Start. A
    // result of Start tells SearchNode and SearchTop that no candidate is worth following.
    static int Expand(const TCodecTables& tables, int previous, int step, int target, TLanes& lanes) {
        int smallest = Start;
        for (int m = 0; m < 8; ++m) {
            const int level = tables.LevelTable[step][m];
            const std::int32_t up = R::Apply(previous, level, false);
            const std::int32_t down = R::Apply(previous, level, true);
            const auto next = AdaptStepIndex(tables, static_cast<std::int8_t>(step), m);
            lanes.V[2 * m] = static_cast<TSample>(up);
            lanes.V[2 * m + 1] = static_cast<TSample>(down);
            // The next step depends on the magnitude alone, so both signs share it.
            lanes.N[2 * m] = lanes.N[2 * m + 1] = next;
            lanes.E[2 * m] = ErrorOf(target, up);
            lanes.E[2 * m + 1] = ErrorOf(target, down);
            smallest = std::min({smallest, lanes.E[2 * m], lanes.E[2 * m + 1]});
        }
        return smallest;
    }

    // Bit c stands for code c, so the lowest set bit is the first code in order. The comparison is
    // strict, which is why callers pass smallest + 1 to find the nearest candidate: with errors 7,
    // 3, 3 and then larger ones, bound 4 gives binary 110 and code 1 is taken.
    static unsigned Below(const TLanes& lanes, int bound) {
        unsigned mask = 0;
        for (int c = 0; c < 16; ++c) mask |= (lanes.E[c] < bound ? 1u : 0u) << c;
        return mask;
    }

    // Gives the same minimum as Expand but stores no lanes, since nothing is searched below the
    // last sample and neither values nor next steps are needed.
    static int LeafMin(const TCodecTables& tables, int previous, int step, int target) {
        int smallest = Start;
        for (int m = 0; m < 8; ++m) {
            const int level = tables.LevelTable[step][m];
            smallest = std::min({smallest, ErrorOf(target, R::Apply(previous, level, false)),
                                 ErrorOf(target, R::Apply(previous, level, true))});
        }
        return smallest;
    }
};

} // namespace

// SearchTop does the argument checks: a position outside the samples or a step outside
// 0..kMaxStepIndex returns Start with code 0 before a table is read.
template <class R>
TSearchResult SearchPortable(const TCodecTables& tables, std::span<const typename R::TSample> samples,
                             typename R::TSample previous, std::int8_t stepIndex, std::int16_t depth,
                             std::int32_t position) {
    return SearchTop<TPortableKernel<R>>(tables, samples, previous, stepIndex, depth, position);
}

// The body is in this file, so the calls in Dispatch link to these two instantiations.
template TSearchResult SearchPortable<TResolution8>(const TCodecTables&, std::span<const std::int8_t>, std::int8_t,
                                                    std::int8_t, std::int16_t, std::int32_t);
template TSearchResult SearchPortable<TResolution9>(const TCodecTables&, std::span<const std::int16_t>, std::int16_t,
                                                    std::int8_t, std::int16_t, std::int32_t);
