#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "core/BankPlacement.h"

namespace {

// The fewest banks any sharing needs, by trying every partition of the sounds.
std::size_t FewestBanks(const std::vector<std::uint64_t>& lengths, std::uint64_t bankSize, std::uint64_t align) {
    std::size_t best = lengths.size();
    std::vector<std::vector<std::size_t>> banks;
    std::function<void(std::size_t)> place = [&](std::size_t sound) {
        if (banks.size() >= best) return;
        if (sound == lengths.size()) {
            best = banks.size();
            return;
        }
        for (std::size_t b = 0; b < banks.size(); ++b) {
            banks[b].push_back(sound); // sounds arrive in order: each bank stays in the set's order
            if (BankUse(banks[b], lengths, align) <= bankSize) place(sound + 1);
            banks[b].pop_back();
        }
        banks.push_back({sound});
        place(sound + 1);
        banks.pop_back();
    };
    place(0);
    return best;
}

// Every sound whole inside its bank at an aligned offset, no two overlapping,
// each bank's sounds in the set's order, the banks by their first sound.
void ExpectSound(const TBankSharing& sharing, const std::vector<std::uint64_t>& lengths, std::uint64_t bankSize,
                 std::uint64_t align) {
    ASSERT_EQ(sharing.Slots.size(), lengths.size());
    std::vector<std::uint64_t> end(sharing.BankCount(), 0);
    std::vector<bool> seen(sharing.BankCount(), false);
    std::size_t nextNewBank = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const TBankSlot slot = sharing.Slots[i];
        ASSERT_LT(slot.Bank, sharing.BankCount());
        if (!seen[slot.Bank]) {
            EXPECT_EQ(slot.Bank, nextNewBank) << "banks follow their first sounds";
            seen[slot.Bank] = true;
            ++nextNewBank;
        }
        EXPECT_EQ(slot.Offset % align, 0u);
        EXPECT_GE(slot.Offset, end[slot.Bank]) << "sound " << i;
        end[slot.Bank] = slot.Offset + lengths[i];
        EXPECT_LE(end[slot.Bank], bankSize) << "sound " << i;
    }
    EXPECT_EQ(end, sharing.Used);
}

} // namespace

// On random small sets, "pack" needs exactly the fewest banks an exhaustive
// search finds, "order" is the plain sequence, and "pack" keeps that sequence
// whenever it is already as good.
TEST(BankPlacementTest, PackingMatchesExhaustiveSearchOnSmallSets) {
    std::mt19937 random(40);
    int packedBetter = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::uint64_t bankSize = 64 + random() % 200;
        const std::uint64_t align = std::vector<std::uint64_t>{1, 1, 2, 4, 16}[random() % 5];
        std::vector<std::uint64_t> lengths(1 + random() % 9);
        for (auto& length : lengths) length = 1 + random() % bankSize;
        SCOPED_TRACE(testing::Message() << "round " << round);

        const TBankSharing ordered = ShareOutBanks(lengths, bankSize, align, TBankPlacement::Order);
        ExpectSound(ordered, lengths, bankSize, align);
        std::size_t bank = 0;
        std::uint64_t end = 0;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            std::uint64_t at = (end + align - 1) / align * align;
            if (i > 0 && at + lengths[i] > bankSize) ++bank, at = 0;
            EXPECT_EQ(ordered.Slots[i], (TBankSlot{bank, at}));
            end = at + lengths[i];
        }

        const TBankSharing packed = ShareOutBanks(lengths, bankSize, align, TBankPlacement::Pack);
        ExpectSound(packed, lengths, bankSize, align);
        const std::size_t fewest = FewestBanks(lengths, bankSize, align);
        EXPECT_EQ(packed.BankCount(), fewest);
        if (ordered.BankCount() == fewest)
            EXPECT_EQ(packed.Slots, ordered.Slots);
        else
            ++packedBetter;
    }
    EXPECT_GT(packedBetter, 100) << "the cases must include some where packing wins";
}

// First-fit decreasing and the set's order both need 3 banks of 100 here
// (49+41, 40+31+18, 17); 49+31+18 and 41+40+17 need 2.
TEST(BankPlacementTest, PacksWhereFirstFitDecreasingFallsShort) {
    const std::vector<std::uint64_t> lengths{49, 41, 40, 31, 17, 18};
    EXPECT_EQ(ShareOutBanks(lengths, 100, 1, TBankPlacement::Order).BankCount(), 3u);
    const TBankSharing packed = ShareOutBanks(lengths, 100, 1, TBankPlacement::Pack);
    ExpectSound(packed, lengths, 100, 1);
    EXPECT_EQ(packed.BankCount(), 2u);
}

// A few hundred sounds across a dozen banks: sound, and no more banks than the
// bytes themselves need plus one.
TEST(BankPlacementTest, ManySoundsPackClose) {
    std::mt19937 random(7);
    std::vector<std::uint64_t> lengths(300);
    for (auto& length : lengths) length = 100 + random() % 1000;
    std::uint64_t sum = 0;
    for (auto length : lengths) sum += length;
    const std::uint64_t bankSize = 16384;
    const TBankSharing packed = ShareOutBanks(lengths, bankSize, 1, TBankPlacement::Pack);
    ExpectSound(packed, lengths, bankSize, 1);
    EXPECT_LE(packed.BankCount(), (sum + bankSize - 1) / bankSize + 1);
    EXPECT_LE(packed.BankCount(), ShareOutBanks(lengths, bankSize, 1, TBankPlacement::Order).BankCount());
}

// Sounds of which no three share a bank, so that the bytes' own bound (13
// banks) is out of reach and the search ends at its limit: it must still
// stand at the best found, two to a bank.
TEST(BankPlacementTest, SearchLimitKeepsTheBestFound) {
    std::vector<std::uint64_t> lengths(40);
    for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = 5500 + 4 * i;
    const TBankSharing packed = ShareOutBanks(lengths, 16384, 4, TBankPlacement::Pack);
    ExpectSound(packed, lengths, 16384, 4);
    EXPECT_EQ(packed.BankCount(), 20u);
}
