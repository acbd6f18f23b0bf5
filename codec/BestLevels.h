#pragma once
// The levels a pass of the exact search leaves far states out by, from the
// most left out to none.
#include <algorithm>
#include <cstdint>
#include <vector>

// What a step computes: values whose error is below Limit, or with a Margin
// below the cap, blocks whose bound is less than Margin above the sample's
// least.
template <class TCost> struct TBestLevel {
    TCost Limit, Margin;
};

// The 64-bit pass is the last resort: it leaves nothing out. The margins (one
// given for tests, ~0: none; only with bounds by blocks) take over from the
// first error limit: loud material fails there, and blocks left out by their
// cost leave out more than a wider limit would. The last level computes every
// state: errors saturated at the cap, leaving them out changes nothing.
template <class TRes, class TCost>
std::vector<TBestLevel<TCost>> BestLevels(TCost cap, bool skipFarStates, bool byBlocks, std::uint64_t margin) {
    std::vector<TBestLevel<TCost>> levels;
    if (skipFarStates && sizeof(TCost) < 8) {
        std::vector<std::uint64_t> margins(TRes::SkipMargins.begin(), TRes::SkipMargins.end());
        if (margin) margins.assign(1, margin);
        std::erase_if(margins, [&](std::uint64_t m) { return !byBlocks || m >= cap; });
        if (margins.empty()) {
            for (std::uint64_t error : TRes::SkipErrors)
                if (error < cap) levels.push_back({static_cast<TCost>(error), cap});
        } else if (TRes::SkipErrorBeforeMargins < cap) {
            levels.push_back({static_cast<TCost>(TRes::SkipErrorBeforeMargins), cap});
        }
        for (std::uint64_t m : margins) levels.push_back({cap, static_cast<TCost>(m)});
    }
    levels.push_back({cap, cap});
    return levels;
}
