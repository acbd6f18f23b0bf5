#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "Signals.h"
#include "codec/BestLattice.h"
#include "codec/BestSearchDetail.h"
#include "codec/BestSearchRun.h"
#include "codec/BestTeam.h"

namespace {

// The figures of one pass with the number of samples stepped over (searched
// again ones included) when each came.
struct TFigures {
    std::vector<int> Percent;
    std::vector<std::uint64_t> Steps;
    TBestOutcome Outcome = TBestOutcome::NotCertified;
    int Rollbacks = 0;
    bool Fallback = false;
};

template <class TRes, class TCost>
TFigures Search(std::span<const typename TRes::TSample> samples, const TBestOptions& options,
                TCost (*step)(const TBestStepJob<TCost>&), TBestChoices<TCost> choices, std::uint64_t cap) {
    TFigures out;
    const TBestProgress* seen = nullptr;
    const TProgressFn report = [&](int percent) {
        out.Percent.push_back(percent);
        out.Steps.push_back(seen->Steps());
    };
    TBestProgress progress(report, nullptr);
    seen = &progress;
    const TBestLattice lattice = BuildLattice<TRes>(TRes::Wraps ? kCodecTables8 : kCodecTables9);
    TBestTeam team(1);
    TBestBlockFns<TCost> blocks;
    if constexpr (sizeof(TCost) == 2) blocks = BestBlocks16Portable();
    if constexpr (sizeof(TCost) == 4) blocks = BestBlocks32Portable();
    TBestRun<TRes, TCost> run(TRes::Wraps ? kCodecTables8 : kCodecTables9, samples, lattice, options, step, choices,
                              blocks, static_cast<TCost>(cap), progress, std::vector<std::uint8_t>(samples.size() - 1),
                              &team);
    out.Outcome = run.Run();
    out.Rollbacks = run.Rollbacks();
    out.Fallback = run.UsedFallback();
    progress.Finish();
    return out;
}

// The figure never goes back and moves at least once in every few hundredths
// of the steps, also while stretches are searched again (small rings make
// them many: merges fail, full rings count as failures, the last level
// solves from checkpoints) and while a pass starts over.
TEST(BestProgress, MovesEvenlyThroughRollbacksAndCheckpointSolves) {
    std::mt19937 random(5);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> noise(6000);
    for (auto& v : noise) v = static_cast<std::int16_t>(any(random));
    const std::vector<std::int16_t> bursts = Bursts16(noise.size(), 3);
    std::vector<std::int16_t> mixed(noise.size());
    for (std::size_t k = 0; k < mixed.size(); ++k) mixed[k] = (k / 1000) % 2 ? noise[k] : bursts[k];
    const std::vector<std::int8_t> noise8 = To8(noise), mixed8 = To8(mixed);
    struct TCase {
        std::string Name;
        int Bits;
        const std::vector<std::int16_t>* Samples;
        std::size_t Ring;
        bool Merging;
    };
    const std::vector<TCase> cases = {
        {"8-bit noise", 8, &noise, 384, true},
        {"8-bit mixed, no merging", 8, &mixed, 96, false},
        {"9-bit noise", 9, &noise, 192, true},
        {"9-bit mixed, small ring", 9, &mixed, 40, true},
    };
    const bool avx2 = SearchIsaAvailable(TSearchIsa::Avx2);
    int rollbacks = 0;
    bool fallback = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TBestOptions options;
        options.RingSteps = c.Ring;
        options.LeafSteps = std::max<std::size_t>(c.Ring / 4, 1);
        options.MergeCommits = c.Merging;
        const TFigures f =
            c.Bits == 8
                ? Search<TBestRes8, std::uint16_t>(c.Samples == &noise ? noise8 : mixed8, options,
                                                   avx2 ? BestStep16Avx2 : BestStep16Portable,
                                                   avx2 ? BestChoices16Avx2 : BestChoices16Portable, 0xFFFF)
                : Search<TBestRes9, std::uint32_t>(*c.Samples, options, avx2 ? BestStep32Avx2 : BestStep32Portable,
                                                   avx2 ? BestChoices32Avx2 : BestChoices32Portable, 0x7FFFFFFF);
        ASSERT_EQ(f.Outcome, TBestOutcome::Certified);
        ASSERT_FALSE(f.Percent.empty());
        EXPECT_EQ(f.Percent.back(), 100);
        const std::uint64_t steps = f.Steps.back();
        std::uint64_t longest = f.Steps.front();
        for (std::size_t k = 1; k < f.Percent.size(); ++k) {
            EXPECT_GT(f.Percent[k], f.Percent[k - 1]) << k;
            EXPECT_LE(f.Percent[k] - f.Percent[k - 1], 2) << k;
            longest = std::max(longest, f.Steps[k] - f.Steps[k - 1]);
        }
        // At most twice a hundredth of the steps between two figures; a
        // stretch searched again that moves nothing takes far more.
        EXPECT_LE(longest, 2 * steps / 100) << "of " << steps << " steps";
        rollbacks += f.Rollbacks;
        fallback |= f.Fallback;
    }
    EXPECT_GT(rollbacks, 0); // the paths this test is for were taken
    EXPECT_TRUE(fallback);
}

// A 9-bit source quiet at first and loud at the end: the 16-bit pass hands
// over to 32 bits late, and the figure goes on from where it was.
TEST(BestProgress, GoesOnWhenTheNarrowPassHandsOver) {
    std::mt19937 random(9);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> late(6000);
    for (std::size_t k = 0; k < late.size(); ++k)
        late[k] = static_cast<std::int16_t>(k < late.size() * 3 / 4 ? any(random) / 64 : any(random));
    std::vector<int> seen;
    TBestStats stats;
    TBestOptions options;
    options.Isa = PreferredSearchIsa();
    const TBestCodes codes = FindOptimalCodes9With(
        options, kCodecTables9, late, [&](int p) { seen.push_back(p); }, nullptr, &stats);
    ASSERT_FALSE(codes.Cancelled);
    EXPECT_EQ(stats.Passes, 2); // the case this test is for
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    for (std::size_t k = 1; k < seen.size(); ++k) {
        EXPECT_GT(seen[k], seen[k - 1]);
        EXPECT_LE(seen[k] - seen[k - 1], 2);
    }
}

} // namespace
