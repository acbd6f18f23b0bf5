// The portable build of the fast search: plain loops over the 16 candidates,
// for processors without the vector instructions and as the tested fallback.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codec/SearchVariants.h"

namespace {

#include "codec/SearchFast.h"

int NextStep(const TCodecTables& tables, int step, int magnitude)
{
    return std::clamp(step + tables.AdaptTable[step][magnitude], 0, 31);
}

struct TKernel8 {
    using TSample = std::int8_t;
    static constexpr int Start = 1000;
    struct TLanes {
        int E[16];
        std::int8_t V[16];
        std::int8_t N[16];
        int Error(int c) const { return E[c]; }
        int Value(int c) const { return V[c]; }
        int Next(int c) const { return N[c]; }
    };

    static int Expand(const TCodecTables& tables, int previous, int step, int target, TLanes& lanes)
    {
        int smallest = Start;
        for (int m = 0; m < 8; ++m) {
            const auto level = static_cast<std::uint8_t>(tables.LevelTable[step][m]);
            const auto up = static_cast<std::int8_t>(static_cast<std::uint8_t>(previous + level));
            const auto down = static_cast<std::int8_t>(static_cast<std::uint8_t>(previous - level));
            const auto next = static_cast<std::int8_t>(NextStep(tables, step, m));
            lanes.V[2 * m] = up;
            lanes.V[2 * m + 1] = down;
            lanes.N[2 * m] = lanes.N[2 * m + 1] = next;
            lanes.E[2 * m] = std::abs(target - up);
            lanes.E[2 * m + 1] = std::abs(target - down);
            smallest = std::min({smallest, lanes.E[2 * m], lanes.E[2 * m + 1]});
        }
        return smallest;
    }

    static unsigned Below(const TLanes& lanes, int bound)
    {
        unsigned mask = 0;
        for (int c = 0; c < 16; ++c)
            mask |= (lanes.E[c] < bound ? 1u : 0u) << c;
        return mask;
    }

    static int LeafMin(const TCodecTables& tables, int previous, int step, int target)
    {
        int smallest = Start;
        for (int m = 0; m < 8; ++m) {
            const auto level = static_cast<std::uint8_t>(tables.LevelTable[step][m]);
            const auto up = static_cast<std::int8_t>(static_cast<std::uint8_t>(previous + level));
            const auto down = static_cast<std::int8_t>(static_cast<std::uint8_t>(previous - level));
            smallest = std::min({smallest, std::abs(target - up), std::abs(target - down)});
        }
        return smallest;
    }
};

struct TKernel9 {
    using TSample = std::int16_t;
    static constexpr int Start = 300000;
    struct TLanes {
        int E[16];
        int V[16];
        std::int8_t N[16];
        int Error(int c) const { return E[c]; }
        int Value(int c) const { return V[c]; }
        int Next(int c) const { return N[c]; }
    };

    // Out-of-range candidates keep the starting cost as their error: no bound
    // ever lets them through, and a node with nothing else is worth Start.
    static int ErrorOf(int target, int value)
    {
        return value < -32768 || value > 32767 ? Start : std::abs(target - value);
    }

    static int Expand(const TCodecTables& tables, int previous, int step, int target, TLanes& lanes)
    {
        int smallest = Start;
        for (int m = 0; m < 8; ++m) {
            const int delta = tables.LevelTable[step][m] * LevelScale9;
            const auto next = static_cast<std::int8_t>(NextStep(tables, step, m));
            lanes.V[2 * m] = previous + delta;
            lanes.V[2 * m + 1] = previous - delta;
            lanes.N[2 * m] = lanes.N[2 * m + 1] = next;
            lanes.E[2 * m] = ErrorOf(target, previous + delta);
            lanes.E[2 * m + 1] = ErrorOf(target, previous - delta);
            smallest = std::min({smallest, lanes.E[2 * m], lanes.E[2 * m + 1]});
        }
        return smallest;
    }

    static unsigned Below(const TLanes& lanes, int bound)
    {
        unsigned mask = 0;
        for (int c = 0; c < 16; ++c)
            mask |= (lanes.E[c] < bound ? 1u : 0u) << c;
        return mask;
    }

    static int LeafMin(const TCodecTables& tables, int previous, int step, int target)
    {
        int smallest = Start;
        for (int m = 0; m < 8; ++m) {
            const int delta = tables.LevelTable[step][m] * LevelScale9;
            smallest = std::min({smallest, ErrorOf(target, previous + delta), ErrorOf(target, previous - delta)});
        }
        return smallest;
    }
};

} // namespace

TSearchResult FindBestCode8Portable(const TCodecTables& tables, std::span<const std::int8_t> samples,
                                    std::int8_t previous, std::int8_t stepIndex, std::int16_t depth,
                                    std::int32_t position)
{
    return SearchTop<TKernel8>(tables, samples, previous, stepIndex, depth, position);
}

TSearchResult FindBestCode9Portable(const TCodecTables& tables, std::span<const std::int16_t> samples,
                                    std::int16_t previous, std::int8_t stepIndex, std::int16_t depth,
                                    std::int32_t position)
{
    return SearchTop<TKernel9>(tables, samples, previous, stepIndex, depth, position);
}
