#pragma once
#include <cstdint>
#include <optional>
#include <vector>

// How sounds are shared out among fixed-size banks: "order" keeps the set's
// order and opens the next bank when a sound does not fit; "pack" uses as few
// banks as it can find.
enum class TBankPlacement { Order, Pack };

// Where one sound lies: its bank and its offset within that bank.
struct TBankSlot {
    std::size_t Bank = 0;
    std::uint64_t Offset = 0;
    bool operator==(const TBankSlot&) const = default;
};

struct TBankSharing {
    std::vector<TBankSlot> Slots;    // one per sound, in the set's order
    std::vector<std::uint64_t> Used; // per bank: the bytes up to its last sound's end
    std::size_t BankCount() const { return Used.size(); }
};

// The bytes a bank needs for these sounds (indexes into lengths, in the set's
// order), each at the next multiple of align after the one before.
std::uint64_t BankUse(const std::vector<std::size_t>& sounds, const std::vector<std::uint64_t>& lengths,
                      std::uint64_t align);

// Shares sounds of these lengths out among banks of bankSize bytes. Within a
// bank, sounds keep the set's order, each aligned within it; banks come in the
// order of their first sound. "pack" takes the order placement whenever that
// already needs no more banks; it is exact up to a search limit, beyond which
// the best of first-fit decreasing and the search so far stands. Every length
// must be at most bankSize (a longer sound is the set's mistake, refused
// before this); align is 1 or more.
TBankSharing ShareOutBanks(const std::vector<std::uint64_t>& lengths, std::uint64_t bankSize, std::uint64_t align,
                           TBankPlacement placement);
