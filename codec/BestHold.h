#pragma once
// When a pass that leaves states out goes back to leaving more out after a
// failure raised its level: past the stretch that failed, and as far again as
// failures have lately come close together, and not to a level the path just
// traced would not have fitted (it would fail there at once).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/BestLevels.h"

struct TBestHold {
    // The longest stretch searched at a raised level after failures.
    static constexpr std::size_t kMostHold = std::size_t{1} << 16;
    // Failures further apart than this many times the stretch a failure
    // searches again (and twice the hold) count as rare.
    static constexpr std::size_t kCalm = 4;

    std::size_t FailedAt = 0;
    std::size_t Settled = 0; // the level last stepped down to
    std::size_t Hold = 0;    // samples past FailedAt kept at the raised level
    // The most the path traced last ran above each sample's least, and its
    // largest error: the stretch just before a step down, not the failure
    // before it (plucked notes fail at their onsets only).
    std::uint64_t PathExcess = 0;
    std::uint64_t PathError = 0;

    // The level to go on at after a merge at `at`. Blocks are left out by a
    // narrower margin one level at a time, each after as long again: loud
    // material fails at every margin below the one it needs, and each
    // failure searches a stretch again.
    template <class TCost>
    std::size_t AfterMerge(std::size_t level, const std::vector<TBestLevel<TCost>>& levels, std::size_t at, TCost cap) {
        if (level == 0 || at < FailedAt + Hold) return level;
        const bool byBlocks = levels[level - 1].Margin < cap;
        const TBestLevel<TCost>& lower = levels[byBlocks ? level - 1 : 0];
        if (byBlocks ? PathExcess >= lower.Margin : PathError >= lower.Limit) {
            FailedAt = at;
            return level;
        }
        if (byBlocks) FailedAt = at;
        return Settled = byBlocks ? level - 1 : 0;
    }

    // The whole file searched again: nothing failed yet, at level 0. The
    // hold keeps its length, what the failures so far have shown.
    void Restart() { FailedAt = Settled = 0; }

    // A failure at t at `level`, whose stretch from t - again is searched
    // again. Soon after the last one: the raised level is held longer; after
    // a long calm, shorter. Only the first of a run of failures counts, at
    // the level last stepped down to. Soon: within a few times the stretch
    // it searches again, what the failure costs; plucked notes fail at each
    // onset, thousands of samples apart, and are computed narrowly in between.
    void AtFailure(std::size_t level, std::size_t t, std::size_t again, std::size_t step) {
        if (level == Settled)
            Hold =
                t < FailedAt + 2 * Hold + kCalm * again ? std::min<std::size_t>(2 * Hold + step, kMostHold) : Hold / 2;
        FailedAt = std::max(FailedAt, t);
    }
};
