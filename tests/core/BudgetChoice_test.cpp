#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "core/BankPlacement.h"
#include "core/BudgetChoice.h"

namespace {

using TSounds = std::vector<std::vector<TBudgetCandidate>>;

struct TBest {
    bool Fits = false;
    double LowestSnrDb = -INFINITY;
    std::uint64_t Total = 0;
};

// Every combination of candidates: the best lowest SNR that fits, then the most bytes.
TBest Exhaustive(const TSounds& sounds, const std::function<bool(const std::vector<std::size_t>&)>& fits) {
    TBest best;
    std::vector<std::size_t> chosen(sounds.size(), 0);
    std::function<void(std::size_t)> visit = [&](std::size_t i) {
        if (i == sounds.size()) {
            if (!fits(chosen)) return;
            double lowest = INFINITY;
            std::uint64_t total = 0;
            for (std::size_t s = 0; s < sounds.size(); ++s) {
                lowest = std::min(lowest, sounds[s][chosen[s]].SnrDb);
                total += sounds[s][chosen[s]].Bytes;
            }
            if (!best.Fits || lowest > best.LowestSnrDb || (lowest == best.LowestSnrDb && total > best.Total))
                best = {true, lowest, total};
            return;
        }
        for (chosen[i] = 0; chosen[i] < sounds[i].size(); ++chosen[i]) visit(i + 1);
    };
    visit(0);
    return best;
}

// Small random sets whose figures repeat often enough to make ties.
TSounds RandomSounds(std::mt19937& random) {
    TSounds sounds(1 + random() % 5);
    for (auto& candidates : sounds) {
        candidates.resize(1 + random() % 4);
        for (auto& candidate : candidates) candidate = {10 + random() % 40, double(random() % 12)};
    }
    return sounds;
}

std::uint64_t TotalOf(const TSounds& sounds, const std::vector<std::size_t>& chosen) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < sounds.size(); ++i) total += sounds[i][chosen[i]].Bytes;
    return total;
}

} // namespace

// Within a plain byte budget the choice is the exhaustive search's: the same
// lowest SNR and the same total, or no fit exactly when none exists (then the
// cheapest of every sound, for the message saying how much is over).
TEST(BudgetChoiceTest, WithinBytesMatchesExhaustiveSearch) {
    std::mt19937 random(40);
    int fitting = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        const TSounds sounds = RandomSounds(random);
        const std::uint64_t room = 20 + random() % 150;
        SCOPED_TRACE(testing::Message() << "round " << round << ", room " << room);
        const TBest best = Exhaustive(sounds, [&](const auto& chosen) { return TotalOf(sounds, chosen) <= room; });
        const TBudgetChoice choice = ChooseWithinBytes(sounds, room);
        ASSERT_EQ(choice.Fits, best.Fits);
        ASSERT_EQ(choice.Chosen.size(), sounds.size());
        EXPECT_EQ(choice.Total, TotalOf(sounds, choice.Chosen));
        if (!best.Fits) {
            ++refused;
            for (std::size_t i = 0; i < sounds.size(); ++i)
                for (const auto& candidate : sounds[i]) EXPECT_LE(sounds[i][choice.Chosen[i]].Bytes, candidate.Bytes);
            continue;
        }
        ++fitting;
        EXPECT_EQ(choice.LowestSnrDb, best.LowestSnrDb);
        EXPECT_EQ(choice.Total, best.Total);
        EXPECT_LE(choice.Total, room);
    }
    EXPECT_GT(fitting, 1000);
    EXPECT_GT(refused, 100);
}

// In fixed-size banks the lowest SNR is still the exhaustive search's, and
// what is chosen packs into the banks allowed.
TEST(BudgetChoiceTest, WithinBanksFindsTheBestLowestSnr) {
    std::mt19937 random(41);
    for (int round = 0; round < 2000; ++round) {
        const TSounds sounds = RandomSounds(random);
        const std::uint64_t bankSize = 50 + random() % 30;
        const std::size_t banks = 1 + random() % 3;
        SCOPED_TRACE(testing::Message() << "round " << round);
        const auto fits = [&](const std::vector<std::size_t>& chosen) {
            std::vector<std::uint64_t> lengths;
            for (std::size_t i = 0; i < sounds.size(); ++i) lengths.push_back(sounds[i][chosen[i]].Bytes);
            return ShareOutBanks(lengths, bankSize, 2, TBankPlacement::Pack).BankCount() <= banks;
        };
        const TBest best = Exhaustive(sounds, fits);
        const TBudgetChoice choice = ChooseWithin(sounds, fits);
        ASSERT_EQ(choice.Fits, best.Fits);
        if (!best.Fits) continue;
        EXPECT_TRUE(fits(choice.Chosen));
        EXPECT_EQ(choice.LowestSnrDb, best.LowestSnrDb);
        EXPECT_LE(choice.Total, best.Total);
    }
}

// Hundreds of sounds with many distinct sizes: too many totals to count, so
// the bytes are raised greedily; the lowest SNR stays the best, which here
// is known: the budget holds every sound at its second candidate and no more.
TEST(BudgetChoiceTest, ManySoundsKeepTheBestLowestSnr) {
    TSounds sounds;
    std::uint64_t second = 0;
    for (std::uint64_t i = 0; i < 300; ++i) {
        sounds.push_back({{1000 + i, 10.0}, {2000 + i, 20.0 + double(i % 5)}, {4000 + i, 30.0}, {8000 + i, 40.0}});
        second += 2000 + i;
    }
    const TBudgetChoice choice = ChooseWithinBytes(sounds, second + 2500);
    ASSERT_TRUE(choice.Fits);
    EXPECT_EQ(choice.LowestSnrDb, 20.0);
    EXPECT_LE(choice.Total, second + 2500);
    EXPECT_GT(choice.Total, second) << "the room left raises some sound";
}
