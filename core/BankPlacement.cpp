/*
 * Shares sounds out among fixed-size banks and works out where each one lies. ShareOutBanks fills
 * banks in the set's order first; if packing is wanted and that result is above a lower bound, it
 * also tries first-fit by falling size and gives the better of the two to a bounded depth-first
 * search as the result to beat. Each way ends in Settle, which turns lists into offsets. Sounds
 * are handled as indexes into lengths, and a bank's list stays ascending because the padding
 * between sounds depends on their order.
 */
#include "core/BankPlacement.h"

#include <algorithm>
#include <numeric>

namespace {

// Works for an align that is no power of two as well: 10 with align 4 gives 13 / 4 * 4 = 12, and
// 12 stays 12. An align of 0 would divide by zero, which is why ShareOutBanks raises it to 1.
std::uint64_t RoundUp(std::uint64_t value, std::uint64_t align) { return (value + align - 1) / align * align; }

// Banks as lists of sounds into slots: each bank's sounds in the set's order,
// the banks by their first sound.
TBankSharing Settle(std::vector<std::vector<std::size_t>> banks, const std::vector<std::uint64_t>& lengths,
                    std::uint64_t align) {
    for (auto& bank : banks) std::sort(bank.begin(), bank.end());
    // Empty banks must go before the next sort, whose comparison reads front().
    std::erase_if(banks, [](const std::vector<std::size_t>& bank) { return bank.empty(); });
    std::sort(banks.begin(), banks.end(), [](const auto& a, const auto& b) { return a.front() < b.front(); });
    TBankSharing sharing;
    sharing.Slots.resize(lengths.size());
    for (std::size_t b = 0; b < banks.size(); ++b) {
        std::uint64_t end = 0;
        for (std::size_t sound : banks[b]) {
            const std::uint64_t start = RoundUp(end, align);
            sharing.Slots[sound] = {b, start};
            end = start + lengths[sound];
        }
        // No padding is counted after the last sound: lengths 5 and 6 with align 4 get offsets 0
        // and 8 and a use of 14.
        sharing.Used.push_back(end);
    }
    return sharing;
}

std::vector<std::vector<std::size_t>> InOrder(const std::vector<std::uint64_t>& lengths, std::uint64_t bankSize,
                                              std::uint64_t align) {
    std::vector<std::vector<std::size_t>> banks;
    std::uint64_t end = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        const std::uint64_t start = RoundUp(end, align);
        // Only the newest bank is considered, so room left in earlier ones stays unused. The empty
        // test opens the first bank.
        if (banks.empty() || start + lengths[i] > bankSize) {
            banks.emplace_back();
            end = 0;
        }
        // Computed afresh because a new bank has just set end back to 0.
        const std::uint64_t at = RoundUp(end, align);
        banks.back().push_back(i);
        end = at + lengths[i];
    }
    return banks;
}

// A bank being filled: its sounds and what they need.
struct TOpenBank {
    std::vector<std::size_t> Sounds;
    std::uint64_t Use = 0;
};

// Answers without changing the bank, by walking its sounds with the new one slotted in where its
// index belongs. With align 4, adding sound 1 of length 3 between sounds 0 and 2 of length 5 moves
// the end from 13 to 17.
bool FitsWith(const TOpenBank& bank, std::size_t sound, const std::vector<std::uint64_t>& lengths,
              std::uint64_t bankSize, std::uint64_t align) {
    if (align == 1) return bank.Use + lengths[sound] <= bankSize;
    std::uint64_t end = 0;
    bool placed = false;
    for (std::size_t other : bank.Sounds) {
        if (!placed && sound < other) {
            end = RoundUp(end, align) + lengths[sound];
            placed = true;
        }
        end = RoundUp(end, align) + lengths[other];
    }
    if (!placed) end = RoundUp(end, align) + lengths[sound];
    return end <= bankSize;
}

void Add(TOpenBank& bank, std::size_t sound, const std::vector<std::uint64_t>& lengths, std::uint64_t align) {
    bank.Sounds.insert(std::upper_bound(bank.Sounds.begin(), bank.Sounds.end(), sound), sound);
    // Recomputed from the start, since a sound inserted in the middle can shift those after it.
    bank.Use = BankUse(bank.Sounds, lengths, align);
}

std::vector<std::vector<std::size_t>> Lists(const std::vector<TOpenBank>& banks) {
    std::vector<std::vector<std::size_t>> lists;
    for (const TOpenBank& bank : banks) lists.push_back(bank.Sounds);
    return lists;
}

// Depth-first search over the sounds, largest first: each goes into an open
// bank it fits in or a new one, while that could still beat the best found.
class TPackSearch {
public:
    TPackSearch(const std::vector<std::uint64_t>& lengths, std::uint64_t bankSize, std::uint64_t align,
                std::vector<std::size_t> bySize, std::vector<std::vector<std::size_t>> best, std::size_t lowerBound)
        : Lengths(lengths), BankSize(bankSize), Align(align), BySize(std::move(bySize)), Best(std::move(best)),
          LowerBound(lowerBound) {}

    std::vector<std::vector<std::size_t>> Run() {
        std::vector<TOpenBank> open;
        // A starting result already at the lower bound cannot be improved, so the search is
        // skipped.
        if (Best.size() > LowerBound) Place(0, open);
        return Best;
    }

private:
    // Counts calls of Place over the whole search, whose branches can multiply with each sound.
    static constexpr std::uint64_t StepLimit = 300'000;

    // True when the search is over: the lower bound was reached or the steps ran out.
    bool Place(std::size_t next, std::vector<TOpenBank>& open) {
        if (++Steps > StepLimit) return true;
        if (next == BySize.size()) {
            // The count here is never above that of Best, because a bank is opened only while the
            // total stays below it. A later result of equal count may replace an earlier one.
            Best = Lists(open);
            return Best.size() <= LowerBound;
        }
        const std::size_t sound = BySize[next];
        // Without alignment, banks of one use are alike for what follows.
        std::vector<std::uint64_t> tried;
        for (std::size_t b = 0; b < open.size(); ++b) {
            // With align 1 only the use decides what still fits, so a second bank of the same use
            // would repeat the same subtree.
            if (Align == 1 && std::find(tried.begin(), tried.end(), open[b].Use) != tried.end()) continue;
            if (!FitsWith(open[b], sound, Lengths, BankSize, Align)) continue;
            tried.push_back(open[b].Use);
            // The copy undoes the placement before the next bank is tried. When the search is over
            // nothing is undone, as Best already holds the result.
            const TOpenBank before = open[b];
            Add(open[b], sound, Lengths, Align);
            if (Place(next + 1, open)) return true;
            open[b] = before;
        }
        if (open.size() + 1 < Best.size()) {
            open.emplace_back();
            Add(open.back(), sound, Lengths, Align);
            if (Place(next + 1, open)) return true;
            open.pop_back();
        }
        return false;
    }

    // Held by reference, so the lengths must outlive the search.
    const std::vector<std::uint64_t>& Lengths;
    std::uint64_t BankSize;
    std::uint64_t Align;
    std::vector<std::size_t> BySize;
    std::vector<std::vector<std::size_t>> Best;
    std::size_t LowerBound;
    std::uint64_t Steps = 0;
};

} // namespace

std::uint64_t BankUse(const std::vector<std::size_t>& sounds, const std::vector<std::uint64_t>& lengths,
                      std::uint64_t align) {
    std::uint64_t end = 0;
    for (std::size_t sound : sounds) end = RoundUp(end, align) + lengths[sound];
    return end;
}

TBankSharing ShareOutBanks(const std::vector<std::uint64_t>& lengths, std::uint64_t bankSize, std::uint64_t align,
                           TBankPlacement placement) {
    align = std::max<std::uint64_t>(align, 1);
    std::vector<std::vector<std::size_t>> ordered = InOrder(lengths, bankSize, align);
    if (placement == TBankPlacement::Order || lengths.empty()) return Settle(std::move(ordered), lengths, align);

    // No packing does better than the sounds' bytes, each but the last of a
    // bank rounded up to the alignment, over the bank's size.
    std::uint64_t least = 0;
    for (std::uint64_t length : lengths) least += length;
    // Three sounds of 60 in banks of 100 give (180 + 99) / 100 = 2, though 3 banks are needed. The
    // bound can be out of reach, and the search then ends by running out of choices or steps.
    const std::size_t lowerBound = static_cast<std::size_t>((least + bankSize - 1) / bankSize);
    if (ordered.size() <= lowerBound) return Settle(std::move(ordered), lengths, align);

    std::vector<std::size_t> bySize(lengths.size());
    std::iota(bySize.begin(), bySize.end(), std::size_t{0});
    // Compares the sizes rounded up to the alignment; equal ones keep the set's order, which makes
    // the result repeatable.
    std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
        return RoundUp(lengths[a], align) > RoundUp(lengths[b], align);
    });
    std::vector<TOpenBank> firstFit;
    for (std::size_t sound : bySize) {
        auto bank = std::find_if(firstFit.begin(), firstFit.end(), [&](const TOpenBank& open) {
            return FitsWith(open, sound, lengths, bankSize, align);
        });
        // The iterator is taken anew from emplace, since growing the vector may invalidate the old
        // one.
        if (bank == firstFit.end()) bank = firstFit.emplace(firstFit.end());
        Add(*bank, sound, lengths, align);
    }
    std::vector<std::vector<std::size_t>> best = Lists(firstFit);
    // On a tie the order placement wins.
    if (ordered.size() <= best.size()) best = std::move(ordered);
    best = TPackSearch(lengths, bankSize, align, std::move(bySize), std::move(best), lowerBound).Run();
    return Settle(std::move(best), lengths, align);
}
