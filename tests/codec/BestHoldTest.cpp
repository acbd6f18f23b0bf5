#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/BestHold.h"
#include "codec/BestLevels.h"

namespace {

// A pass at a raised level goes back down only once the hold has run out,
// and only to a level the path it traced last would have fitted: a margin
// above every sample's least, an error limit above each of its errors.
TEST(BestHold, StepsDownOnlyToALevelTheLatestPathFits) {
    constexpr std::uint32_t cap = 0x7FFFFFFF;
    // An error limit, two margins, then every state.
    const std::vector<TBestLevel<std::uint32_t>> levels = {{8192, cap}, {cap, 1u << 19}, {cap, 1u << 21}, {cap, cap}};
    struct TCase {
        const char* What;
        std::size_t Level, At;
        std::uint64_t Excess, Error;
        std::size_t Expected, FailedAt;
    };
    const TCase cases[] = {
        {"hold not run out", 2, 1500, 0, 0, 2, 1000},
        {"path within the narrower margin", 2, 2000, (1u << 19) - 1, 0, 1, 2000},
        {"path beyond the narrower margin", 2, 2000, 1u << 19, 0, 2, 2000},
        {"errors within the limit", 1, 2000, 1u << 20, 8191, 0, 1000},
        {"an error at the limit", 1, 2000, 0, 8192, 1, 2000},
    };
    for (const TCase& c : cases) {
        TBestHold hold;
        hold.FailedAt = 1000;
        hold.Hold = 1000;
        hold.Settled = c.Level;
        hold.PathExcess = c.Excess;
        hold.PathError = c.Error;
        EXPECT_EQ(hold.AfterMerge(c.Level, levels, c.At, cap), c.Expected) << c.What;
        EXPECT_EQ(hold.FailedAt, c.FailedAt) << c.What;
    }
}

// Failures close together hold the raised level twice as long (and a step
// more), up to a most; one after a long calm halves it.
TEST(BestHold, FailuresCloseTogetherHoldLongerAndACalmShorter) {
    TBestHold hold;
    hold.AtFailure(0, 100, 100, 64);
    EXPECT_EQ(hold.Hold, 64u);
    hold.AtFailure(0, 300, 100, 64);
    EXPECT_EQ(hold.Hold, 192u);
    hold.AtFailure(0, 100000, 100, 64);
    EXPECT_EQ(hold.Hold, 96u);
    EXPECT_EQ(hold.FailedAt, 100000u);
    for (int k = 0; k < 40; ++k) hold.AtFailure(0, 100000, 100, 64);
    EXPECT_EQ(hold.Hold, TBestHold::kMostHold);
}

} // namespace
