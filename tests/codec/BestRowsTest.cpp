#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <random>
#include <vector>

#include "codec/BestRows.h"

namespace {

// Steps by blocks leave a row none of whose blocks they compute unwritten
// until a later step reads it. Whatever such a row holds meanwhile (here:
// zeros, below every true cost), what reads the costs other than a step sees
// every value as the step left it: a computed value as kept, any other its
// block's bound.
TEST(BestRows, RowsLeftUnwrittenAreWrittenBeforeAnythingElseReadsThem) {
    using TRows = TBestRows<TBestRes9, std::uint32_t>;
    constexpr int V = TRows::V;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> loud(-32768, 32767);
    std::vector<std::int16_t> samples(48);
    for (auto& s : samples) s = static_cast<std::int16_t>(loud(random));
    const std::span<const std::int16_t> span(samples);
    const TBestLattice lattice = BuildLattice<TBestRes9>(kCodecTables9);
    TRows rows(kCodecTables9, span, lattice, BestStep32Portable, BestChoices32Portable, 0x7FFFFFFF, true, nullptr,
               nullptr, BestBlocks32Portable(), std::uint64_t{1} << 16);
    ASSERT_LT(rows.Levels[1].Margin, 0x7FFFFFFFu);
    rows.Level = 1; // blocks left out by their bound
    TRows::TKept kept(samples.size(), V);
    TRows::TCosts costs = rows.StartRows();
    TRows::TCosts next = rows.StartRows();
    int unwritten = 0;
    for (std::size_t t = 1; t < samples.size(); ++t) {
        rows.Advance(costs, next, t, kept);
        TRows::TCosts poisoned = costs;
        for (int n = 0; n < 32; ++n)
            if (poisoned.Unfilled >> n & 1) std::fill_n(rows.RowAt(poisoned.Rows, n), V, 0u);
        unwritten += std::popcount(poisoned.Unfilled);
        TRows::TCosts copy = poisoned;
        const std::vector<std::uint64_t> live = rows.LiveRow(poisoned);
        std::uint64_t least = ~std::uint64_t{0};
        int cheapest = 0;
        for (int i = 0; i < V; ++i) // the cheapest's tie order: smallest value, then StepIndex
            for (int n = 0; n < 32; ++n)
                if (live[static_cast<std::size_t>(n * V + i)] < least) {
                    least = live[static_cast<std::size_t>(n * V + i)];
                    cheapest = n * V + i;
                }
        EXPECT_EQ(rows.Cheapest(copy), cheapest) << t;
        for (int s = 0; s < TRows::States; ++s) {
            const int n = s / V;
            const std::uint64_t want =
                kept.Computed(t, s)
                    ? kept.Value(t, s)
                    : costs.Mins[static_cast<std::size_t>(n * lattice.BlockStride + lattice.BlockPad + s % V / 16)];
            ASSERT_EQ(live[static_cast<std::size_t>(s)], want) << t << " " << s;
        }
    }
    EXPECT_GT(unwritten, 0); // the rows this test is for were left unwritten
}

} // namespace
