/*
 * These tests check single search calls, each described by previous value, step index, depth and
 * position. A few cases have answers worked out by hand; the rest compare each available
 * implementation with the reference search, on random states, tied costs, random tables and
 * unusual depths. Code and cost must both match exactly. The cost is the sum of absolute errors
 * over the current sample and up to depth further ones, and the lowest code wins a tie.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "SearchPaths.h"
#include "codec/Search.h"
#include "support/CodecReference.h"

namespace {

// Code and Cost are the expected answer; the fields before them are the input.
struct TSearchCase {
    const char* Name;
    int Resolution;
    std::vector<int> Samples;
    int Previous, Step, Depth, Position;
    int Code, Cost;
};

// Narrows the int fields of the case to the sample type of its resolution, so both kinds fit in
// one list.
TSearchResult RunCase(const TSearchFunctions& search, const TSearchCase& c) {
    if (c.Resolution == 8) {
        std::vector<std::int8_t> samples(c.Samples.begin(), c.Samples.end());
        return search.Find8(kCodecTables8, samples, static_cast<std::int8_t>(c.Previous),
                            static_cast<std::int8_t>(c.Step), static_cast<std::int16_t>(c.Depth), c.Position);
    }
    std::vector<std::int16_t> samples(c.Samples.begin(), c.Samples.end());
    return search.Find9(kCodecTables9, samples, static_cast<std::int16_t>(c.Previous), static_cast<std::int8_t>(c.Step),
                        static_cast<std::int16_t>(c.Depth), c.Position);
}

TEST(Search, KnownCases) {
    // With depth 1, "look-ahead" picks code 8, level 6. That is an error of 6 now, but it raises
    // the step to row 1, and the next sample misses 20 by only 1, so the cost is 7. Staying at 0
    // would cost 9, as row 0 reaches no further than 11. In "range test" code 0 would give 32640 +
    // 3840, beyond 16 bits, so code 1 wins with 32767 - 28800 = 3967. At 8 bits wrapping is
    // allowed: 120 + 19 becomes -117, which is 10 away from -127.
    const TSearchCase cases[] = {
        {"silence 9", 9, {0, 0, 0, 0}, 0, 0, 0, 1, 0, 0},
        {"silence 9 fast", 9, {0, 0, 0, 0}, 0, 0, 1, 1, 0, 0},
        {"silence 9 normal", 9, {0, 0, 0, 0}, 0, 0, 2, 1, 0, 0},
        {"silence 8 normal", 8, {0, 0, 0, 0}, 0, 0, 2, 1, 0, 0},
        {"silence 8 at row 2", 8, {0, 0, 0, 0}, 0, 2, 2, 1, 0, 0},
        {"full-scale step", 9, {0, 32767}, 0, 0, 0, 1, 14, 31103},
        {"range test", 9, {0, 32767}, 32640, 31, 0, 1, 1, 3967},
        {"range test at the bottom", 9, {0, -32768}, -32768, 31, 0, 1, 0, 3840},
        {"wrap as a hit", 8, {0, -128}, 120, 0, 0, 1, 10, 0},
        {"wrap beats plain", 8, {0, -127}, 120, 31, 0, 1, 0, 10},
        {"look-ahead depth 0", 8, {0, 0, 20}, 0, 0, 0, 1, 0, 0},
        {"look-ahead depth 1", 8, {0, 0, 20}, 0, 0, 1, 1, 8, 7},
        {"last sample depth 2", 8, {0, 50}, 0, 0, 2, 1, 14, 39},
        {"last sample depth 0", 8, {0, 50}, 0, 0, 0, 1, 14, 39},
    };
    for (const TSearchFunctions& search : SearchFunctionsUnderTest())
        for (const TSearchCase& c : cases) {
            SCOPED_TRACE(testing::Message() << search.Name << ": " << c.Name);
            const TSearchResult result = RunCase(search, c);
            EXPECT_EQ(result.Code, c.Code);
            EXPECT_EQ(result.Cost, c.Cost);
        }
}

// Random states that stress the corners: every StepIndex, previous values at
// and next to the 8-bit wrap and the 9-bit range limits, targets near the
// previous value and far from it, paths cut short by the end of the buffer.
template <class TSample> struct TRandomState {
    std::vector<TSample> Samples;
    TSample Previous;
    std::int8_t Step;
    std::int16_t Depth;
    std::int32_t Position;
};

// The result always has at least one sample, and Position always points into the buffer, which the
// search needs.
template <class TSample> TRandomState<TSample> MakeState(std::mt19937& random, int depth) {
    constexpr bool eight = sizeof(TSample) == 1;
    constexpr int lo = eight ? -128 : -32768;
    constexpr int hi = eight ? 127 : 32767;
    const int edges[] = {lo,
                         lo + 1,
                         lo + 2,
                         hi,
                         hi - 1,
                         hi - 2,
                         0,
                         -1,
                         1,
                         eight ? 120 : 32640,
                         eight ? -120 : -32640,
                         eight ? 100 : 32512,
                         eight ? -100 : -32512,
                         eight ? 64 : 30000,
                         eight ? -64 : -30000};
    // One value in six comes from the edge list, two lie near the given value and three anywhere
    // in the range. Only values near the previous one make small levels compete; distant targets
    // mostly call for the largest.
    auto pick = [&](int near) {
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        const int spread = eight ? 12 : 3000;
        int v;
        if (kind == 0)
            v = edges[std::uniform_int_distribution<int>(0, std::size(edges) - 1)(random)];
        else if (kind <= 2)
            v = near + std::uniform_int_distribution<int>(-spread, spread)(random);
        else
            v = std::uniform_int_distribution<int>(lo, hi)(random);
        // A value near the edge can leave the range by up to the spread, and without the clamp the
        // cast would turn it into one at the opposite end.
        return static_cast<TSample>(std::clamp(v, lo, hi));
    };
    TRandomState<TSample> s;
    s.Step = static_cast<std::int8_t>(std::uniform_int_distribution<int>(0, 31)(random));
    int previous = pick(0);
    // Three out of four 9-bit states use a multiple of 128. The others keep any value, so the
    // search can't rely on that alignment.
    if (!eight && std::uniform_int_distribution<int>(0, 3)(random) != 0)
        previous = previous / 128 * 128; // what the encoder actually feeds it
    s.Previous = static_cast<TSample>(previous);
    s.Depth = static_cast<std::int16_t>(depth);
    const int before = std::uniform_int_distribution<int>(0, 2)(random);
    const int after = std::uniform_int_distribution<int>(0, 4)(random); // < depth cuts the path
    int near = previous;
    // Each sample is drawn near the one before it, so part of the buffer moves like a signal. The
    // first draw starts from the previous value.
    for (int i = 0; i < before + 1 + after; ++i) {
        s.Samples.push_back(pick(near));
        near = s.Samples.back();
    }
    s.Position = before;
    return s;
}

TEST(Search, FastSearchEqualsThePlainSearchOnRandomStates) {
    // One generator serves all loops, so each implementation gets states of its own, and adding or
    // removing one changes the states of those after it.
    std::mt19937 random(1234);
    for (const TSearchFunctions& search : SearchFunctionsUnderTest())
        for (int depth = 0; depth <= 2; ++depth) {
            // Depth 2 has 16 * 16 * 16 = 4096 code paths per state, against 256 at depth 1, so it
            // gets fewer rounds.
            const int rounds = depth == 2 ? 1500 : 6000;
            for (int round = 0; round < rounds; ++round) {
                const auto s8 = MakeState<std::int8_t>(random, depth);
                const TSearchResult want8 =
                    ReferenceFindBestCode8(kCodecTables8, s8.Samples, s8.Previous, s8.Step, s8.Depth, s8.Position);
                const TSearchResult got8 =
                    search.Find8(kCodecTables8, s8.Samples, s8.Previous, s8.Step, s8.Depth, s8.Position);
                ASSERT_EQ(got8.Code, want8.Code) << search.Name << " 8-bit depth " << depth << " round " << round;
                ASSERT_EQ(got8.Cost, want8.Cost) << search.Name << " 8-bit depth " << depth << " round " << round;

                const auto s9 = MakeState<std::int16_t>(random, depth);
                const TSearchResult want9 =
                    ReferenceFindBestCode9(kCodecTables9, s9.Samples, s9.Previous, s9.Step, s9.Depth, s9.Position);
                const TSearchResult got9 =
                    search.Find9(kCodecTables9, s9.Samples, s9.Previous, s9.Step, s9.Depth, s9.Position);
                ASSERT_EQ(got9.Code, want9.Code) << search.Name << " 9-bit depth " << depth << " round " << round;
                ASSERT_EQ(got9.Cost, want9.Cost) << search.Name << " 9-bit depth " << depth << " round " << round;
            }
        }
}

// Ties everywhere: a flat signal and a table pair without levels make every
// code cost the same, so only the order 0..15 decides.
TEST(Search, TiesGoToTheFirstCodeEvenWithDegenerateTables) {
    // With all levels and adaptations at zero, all 16 codes lead to the same value and step.
    const TCodecTables zero{};
    // Here only the sign matters: each code moves the value by 5 levels up or down, whatever its
    // magnitude or row, so the eight codes of one sign tie.
    TCodecTables flat = kCodecTables8;
    for (auto& row : flat.LevelTable)
        for (auto& level : row) level = 5;
    const std::vector<std::int8_t> s8 = {0, 3, -7, 9, 1};
    const std::vector<std::int16_t> s9 = {0, 300, -700, 900, 100};
    // The casts give the list a single pointer type, since flat isn't const and the list's type
    // couldn't be deduced otherwise. Both searches run with all four tables, so the 8-bit search
    // also meets levels of up to 254.
    for (const TSearchFunctions& search : SearchFunctionsUnderTest())
        for (const TCodecTables* tables : {static_cast<const TCodecTables*>(&zero),
                                           static_cast<const TCodecTables*>(&flat), &kCodecTables8, &kCodecTables9})
            for (int depth = 0; depth <= 3; ++depth)
                for (int step : {0, 2, 3, 17, 31})
                    for (int previous : {-128, -1, 0, 127}) {
                        SCOPED_TRACE(testing::Message() << search.Name << " depth " << depth << " step " << step
                                                        << " previous " << previous);
                        const auto st = static_cast<std::int8_t>(step);
                        const auto d = static_cast<std::int16_t>(depth);
                        const TSearchResult want8 =
                            ReferenceFindBestCode8(*tables, s8, static_cast<std::int8_t>(previous), st, d, 1);
                        const TSearchResult got8 =
                            search.Find8(*tables, s8, static_cast<std::int8_t>(previous), st, d, 1);
                        EXPECT_EQ(got8.Code, want8.Code);
                        EXPECT_EQ(got8.Cost, want8.Cost);
                        // Scaled to the 16-bit range: -128 becomes -32768 and 127 becomes 32512.
                        const auto p9 = static_cast<std::int16_t>(previous * 256);
                        const TSearchResult want9 = ReferenceFindBestCode9(*tables, s9, p9, st, d, 1);
                        const TSearchResult got9 = search.Find9(*tables, s9, p9, st, d, 1);
                        EXPECT_EQ(got9.Code, want9.Code);
                        EXPECT_EQ(got9.Cost, want9.Cost);
                    }
}

// The search must not depend on the shape of the tables: unsorted rows,
// negative and oversized levels, adaptations that run off both ends.
TEST(Search, FastSearchEqualsThePlainSearchWithAnyTables) {
    std::mt19937 random(77);
    for (int round = 0; round < 40; ++round) {
        TCodecTables tables{};
        // Even rounds draw levels from 0 to 255. Odd rounds go down to -400, and every fourth
        // round also up to 400, which scaled by 128 is 51200 and no longer fits in 16 bits.
        std::uniform_int_distribution<int> level(round % 2 == 0 ? 0 : -400, round % 4 == 3 ? 400 : 255);
        // From row 0 to 31 these changes lead to anything from -40 to 71, so the clamp is needed
        // at both ends of the table.
        std::uniform_int_distribution<int> adapt(-40, 40);
        for (int row = 0; row < 32; ++row)
            for (int m = 0; m < 8; ++m) {
                // Each entry is drawn on its own, so a larger magnitude may have a smaller level.
                // A search that stops early because it expects sorted rows would fail here.
                tables.LevelTable[row][m] = static_cast<std::int16_t>(level(random));
                tables.AdaptTable[row][m] = static_cast<std::int8_t>(adapt(random));
            }
        for (const TSearchFunctions& search : SearchFunctionsUnderTest())
            for (int depth = 0; depth <= 2; ++depth)
                for (int state = 0; state < 40; ++state) {
                    SCOPED_TRACE(testing::Message() << search.Name << " round " << round << " depth " << depth);
                    const auto s8 = MakeState<std::int8_t>(random, depth);
                    const TSearchResult want8 =
                        ReferenceFindBestCode8(tables, s8.Samples, s8.Previous, s8.Step, s8.Depth, s8.Position);
                    const TSearchResult got8 =
                        search.Find8(tables, s8.Samples, s8.Previous, s8.Step, s8.Depth, s8.Position);
                    ASSERT_EQ(got8.Code, want8.Code);
                    ASSERT_EQ(got8.Cost, want8.Cost);
                    const auto s9 = MakeState<std::int16_t>(random, depth);
                    const TSearchResult want9 =
                        ReferenceFindBestCode9(tables, s9.Samples, s9.Previous, s9.Step, s9.Depth, s9.Position);
                    const TSearchResult got9 =
                        search.Find9(tables, s9.Samples, s9.Previous, s9.Step, s9.Depth, s9.Position);
                    ASSERT_EQ(got9.Code, want9.Code);
                    ASSERT_EQ(got9.Cost, want9.Cost);
                }
    }
}

// Depths the encoder never asks for still give the plain search's answer,
// including one beyond the buffer, which runs to its end.
TEST(Search, UnusualDepthsFollowThePlainSearch) {
    // Six samples leave four after position 1 and one after position 4. So depth 3 stops before
    // the end from position 1, depth 4 just reaches it, and the larger depths must give the same
    // answer as 4. The jumps to -128 and 127 also bring in the 8-bit wrap.
    const std::vector<std::int8_t> s8 = {0, 40, -30, 90, -128, 127};
    const std::vector<std::int16_t> s9 = {0, 4000, -3000, 9000, -32768, 32767};
    for (const TSearchFunctions& search : SearchFunctionsUnderTest())
        for (int depth : {3, 4, 100, 0x7FFF})
            for (int position : {1, 2, 4}) {
                SCOPED_TRACE(testing::Message() << search.Name << " depth " << depth << " position " << position);
                // 0x7FFF is the largest depth the parameter's type can hold.
                const auto d = static_cast<std::int16_t>(depth);
                const TSearchResult want8 = ReferenceFindBestCode8(kCodecTables8, s8, 5, 7, d, position);
                const TSearchResult got8 = search.Find8(kCodecTables8, s8, 5, 7, d, position);
                EXPECT_EQ(got8.Code, want8.Code);
                EXPECT_EQ(got8.Cost, want8.Cost);
                // 512 is a multiple of 128, like the values the encoder passes in.
                const TSearchResult want9 = ReferenceFindBestCode9(kCodecTables9, s9, 512, 7, d, position);
                const TSearchResult got9 = search.Find9(kCodecTables9, s9, 512, 7, d, position);
                EXPECT_EQ(got9.Code, want9.Code);
                EXPECT_EQ(got9.Cost, want9.Cost);
            }
}

} // namespace
