#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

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
    std::vector<TBestChoices<std::uint16_t>> builds{BestChoices16Portable};
    if (SearchIsaAvailable(TSearchIsa::Avx2)) builds.push_back(BestChoices16Avx2);
    for (auto choices : builds) {
        std::vector<std::int16_t> got(want.size(), 99);
        // In two parts, as two threads share them.
        for (auto [first, last] : {std::pair{0, 13}, std::pair{13, 32}})
            choices({rows.data(), got.data(), lattice.Begin, lattice.Offset.data(), TRes::Values, lattice.Pad, first,
                     last});
        EXPECT_EQ(got, want);
    }
}

TEST(BestKernel, RowChoicesFollowTheTieOrderInEveryBuild) {
    CheckChoices<TBestRes8>();
    CheckChoices<TBestRes9>();
}

} // namespace
