#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "codec/BestBlocks.h"
#include "codec/BestLattice.h"
#include "codec/BestSearchDetail.h"

namespace {

// The merge check's choices of a whole row, in every build, against the
// traceback's rule written plainly: the first contributor in tie order with
// the smallest cost. Costs from a narrow range, so that ties are common, and
// the saturation value.
template <class TRes> void CheckChoices() {
    const TCodecTables& tables = TRes::Values == 256 ? kCodecTables8 : kCodecTables9;
    const TBestLattice lattice = BuildLattice<TRes>(tables);
    std::mt19937 random(TRes::Values);
    std::uniform_int_distribution<int> cost(0, 12);
    std::vector<std::uint16_t> rows(static_cast<std::size_t>(32 * lattice.Stride));
    for (auto& c : rows) c = cost(random) == 12 ? 0xFFFF : static_cast<std::uint16_t>(cost(random));
    std::vector<std::int16_t> want(32 * TRes::Values);
    for (int n = 0; n < 32; ++n)
        for (int i = 0; i < TRes::Values; ++i) {
            int chosen = -1;
            for (int k = lattice.Begin[n]; k < lattice.Begin[n + 1]; ++k) {
                const std::uint16_t c = rows[static_cast<std::size_t>(lattice.Pad + i + lattice.Offset[k])];
                if (chosen < 0 || c < rows[static_cast<std::size_t>(lattice.Pad + i + lattice.Offset[chosen])])
                    chosen = k;
            }
            want[static_cast<std::size_t>(n * TRes::Values + i)] = static_cast<std::int16_t>(chosen);
        }
    // Only some blocks of each row, as the merge check asks for those of the
    // states it follows: the others keep what they held.
    std::uint32_t masks[32];
    std::vector<std::int16_t> wantSome(want.size(), 99);
    for (int n = 0; n < 32; ++n) {
        masks[n] = static_cast<std::uint32_t>(random()) & (TRes::Values == 256 ? 0xFFFFu : ~0u);
        for (int i = 0; i < TRes::Values; ++i)
            if (masks[n] >> (i / 16) & 1) wantSome[n * TRes::Values + i] = want[n * TRes::Values + i];
    }
    std::vector<TBestChoices<std::uint16_t>> builds{BestChoices16Portable};
    if (SearchIsaAvailable(TSearchIsa::Avx2)) builds.push_back(BestChoices16Avx2);
    for (auto choices : builds) {
        std::vector<std::int16_t> got(want.size(), 99);
        std::vector<std::int16_t> some(want.size(), 99);
        // In two parts, as two threads share them.
        for (auto [first, last] : {std::pair{0, 13}, std::pair{13, 32}}) {
            choices({rows.data(), got.data(), lattice.Begin, lattice.Offset.data(), TRes::Values, lattice.Pad, first,
                     last});
            choices({rows.data(), some.data(), lattice.Begin, lattice.Offset.data(), TRes::Values, lattice.Pad, first,
                     last, masks});
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(some, wantSome);
    }
}

TEST(BestKernel, RowChoicesFollowTheTieOrderInEveryBuild) {
    CheckChoices<TBestRes8>();
    CheckChoices<TBestRes9>();
}

// Block bounds in every build: the same bounds, thresholds and wanted blocks,
// and each bound no more than the cost the step would give any value of its
// block (the smallest contributor plus the value's error, saturated).
template <class TRes, class TCost> void CheckBlockBounds(TCost cap) {
    const TCodecTables& tables = TRes::Values == 256 ? kCodecTables8 : kCodecTables9;
    const TBestLattice lattice = BuildLattice<TRes>(tables);
    constexpr int V = TRes::Values;
    std::mt19937 random(V + sizeof(TCost));
    std::uniform_int_distribution<int> cost(0, 3000);
    std::vector<TCost> rows(static_cast<std::size_t>(32 * lattice.Stride), cap);
    for (int n = 0; n < 32; ++n) {
        TCost* row = rows.data() + n * lattice.Stride + lattice.Pad;
        for (int i = 0; i < V; ++i) row[i] = cost(random) == 0 ? cap : static_cast<TCost>(cost(random));
        if (TRes::Wraps) // the padding holds the row's other end, as the search keeps it
            for (int p = 0; p < lattice.Pad; ++p) row[-1 - p] = row[V - 1 - p], row[V + p] = row[p];
    }
    std::vector<TCost> errors(V);
    const int nearest = V / 3;
    for (int i = 0; i < V; ++i)
        errors[static_cast<std::size_t>(i)] = static_cast<TCost>(std::min(3 * (i - nearest) * (i - nearest), 60000));
    std::vector<TBestBlockFns<TCost>> builds;
    if constexpr (sizeof(TCost) == 2)
        builds = {BestBlocks16Portable()};
    else
        builds = {BestBlocks32Portable()};
    if (SearchIsaAvailable(TSearchIsa::Avx2)) {
        if constexpr (sizeof(TCost) == 2)
            builds.push_back(BestBlocks16Avx2());
        else
            builds.push_back(BestBlocks32Avx2());
        if constexpr (sizeof(TCost) == 4)
            if (BestAvx512Available()) builds.push_back(BestBlocks32Avx512());
    }
    std::vector<TCost> floors;
    std::vector<std::uint32_t> wanted;
    TCost threshold = 0;
    for (const auto& fns : builds) {
        TBestBlocks<TRes, TCost> blocks(lattice, fns, cap);
        std::vector<TCost> mins(blocks.MinsSize(), cap);
        blocks.MinsOf(rows.data(), mins.data());
        const TCost got = blocks.Prepare(mins.data(), errors.data(), nearest, 2000);
        if (floors.empty()) {
            floors = blocks.Floor, wanted = blocks.Wanted, threshold = got;
        } else {
            EXPECT_EQ(blocks.Floor, floors);
            EXPECT_EQ(blocks.Wanted, wanted);
            EXPECT_EQ(got, threshold);
        }
    }
    int some = 0;
    for (int n = 0; n < 32; ++n)
        for (int i = 0; i < V; ++i) {
            std::uint64_t least = cap;
            for (int k = lattice.Begin[n]; k < lattice.Begin[n + 1]; ++k)
                least =
                    std::min<std::uint64_t>(least, rows[static_cast<std::size_t>(lattice.Pad + i + lattice.Offset[k])]);
            const std::uint64_t step = std::min<std::uint64_t>(least + errors[static_cast<std::size_t>(i)], cap);
            ASSERT_LE(floors[static_cast<std::size_t>(n * V / 16 + i / 16)], step) << n << " " << i;
            some += wanted[static_cast<std::size_t>(n)] >> (i / 16) & 1;
        }
    EXPECT_GT(some, 0);
    EXPECT_LT(some, 32 * V); // some blocks are left out
}

TEST(BestKernel, BlockBoundsAreLowerBoundsAlikeInEveryBuild) {
    CheckBlockBounds<TBestRes8, std::uint16_t>(0xFFFF);
    CheckBlockBounds<TBestRes9, std::uint16_t>(0xFFFF);
    CheckBlockBounds<TBestRes9, std::uint32_t>(0x7FFFFFFF);
}

} // namespace
