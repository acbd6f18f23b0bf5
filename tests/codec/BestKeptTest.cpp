// The ring of kept cost rows (codec/BestKept.h): rows keep their costs when
// the room they use widens or the store grows, wrapped round its end or not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/BestKept.h"

namespace {

using TKept = TBestKept<std::uint32_t>;
constexpr int kValues = 256;
constexpr std::size_t kRowBlocks = 2 * kValues; // 32 rows of 16 blocks

std::uint32_t CostOf(std::size_t t, int state) { return static_cast<std::uint32_t>(t * 100003 + state); }
std::uint32_t FloorOf(std::size_t t) { return static_cast<std::uint32_t>(0x80000000u + t); }

// Row t's blocks: a run of a few at most rows, two apart at some, so that
// rows differ in size and both ways of finding a block are taken.
std::vector<std::uint32_t> MasksOf(std::size_t t) {
    std::vector<std::uint32_t> masks(32);
    for (int n = 0; n < 32; ++n) {
        const int first = static_cast<int>((t + static_cast<std::size_t>(n)) % 10);
        const int run = static_cast<int>(t % 5) + 1;
        masks[n] = ((1u << run) - 1) << first;
        if ((t + static_cast<std::size_t>(n)) % 7 == 0) masks[n] |= 1u << 15;
    }
    return masks;
}

void Write(TKept& kept, std::size_t t) {
    const std::vector<std::uint32_t> masks = MasksOf(t);
    auto& meta = kept.Begin(t, masks.data());
    meta.Floor = FloorOf(t);
    for (int n = 0; n < 32; ++n) {
        std::uint32_t* block = kept.Run(t, n, 0);
        for (int b = 0; b < 16; ++b)
            if (masks[n] >> b & 1) {
                for (int k = 0; k < 16; ++k) block[k] = CostOf(t, n * kValues + 16 * b + k);
                block += 16;
            }
    }
}

// Every state of rows from..t reads back as written.
bool Intact(const TKept& kept, std::size_t from, std::size_t t) {
    for (std::size_t u = from; u <= t; ++u)
        for (int state = 0; state < 32 * kValues; ++state)
            if (kept.Value(u, state) != (kept.Computed(u, state) ? CostOf(u, state) : FloorOf(u))) return false;
    return true;
}

bool Wrapped(const TKept& kept, std::size_t from, std::size_t t) {
    for (std::size_t u = from + 1; u <= t; ++u)
        if (kept.At(u).Start < kept.At(u - 1).Start) return true;
    return false;
}

// Rows are written while the oldest row still read moves on, then while it
// stays: the rows fill the room they use, which widens, and (with units) the
// store grows, until neither can.
TEST(BestKept, RowsKeepTheirCostsWhenTheirRoomWidensOrTheStoreGrows) {
    // A store from the allocator that moves to the system's pages as it first grows, too.
    for (const auto& [units, mapped] : {std::pair{std::size_t{0}, false}, std::pair{std::size_t{3}, true},
                                        std::pair{std::size_t{3}, false}}) {
        SCOPED_TRACE("units " + std::to_string(units) + (mapped ? ", mapped" : ", allocated"));
        TKept kept(256, kValues, 16 * kRowBlocks, units, true, mapped);
        const std::size_t bytes = kept.Bytes();
        int widened = 0, widenedWrapped = 0, grown = 0;
        std::size_t from = 0;
        Write(kept, 0);
        std::size_t t = 0;
        for (; t < 2000; ++t) {
            if (t < 60) from = t > 3 ? t - 3 : 0; // merges come, then stop coming
            if (!kept.Room(from, t)) {
                const bool wrapped = Wrapped(kept, from, t);
                if (kept.Widen(from, t)) {
                    ++widened;
                    widenedWrapped += wrapped;
                    EXPECT_EQ(kept.Bytes(), bytes); // the room was held already
                } else if (kept.Grow(from, t)) {
                    ++grown;
                    EXPECT_GT(kept.Bytes(), bytes);
                } else {
                    break;
                }
                ASSERT_TRUE(Intact(kept, from, t)) << "at row " << t;
                ASSERT_TRUE(kept.Room(from, t)) << "at row " << t;
            }
            Write(kept, t + 1);
        }
        EXPECT_LT(t, 2000u); // the room ran out in the end
        EXPECT_GE(widened, 2);
        EXPECT_GE(widenedWrapped, 1);
        EXPECT_EQ(grown, units > 0 ? static_cast<int>(units) - 1 : 0);
        EXPECT_TRUE(Intact(kept, from, t));
    }
}

} // namespace
