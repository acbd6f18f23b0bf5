#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/SetPlan.h"
#include "core/SoundSet.h"
#include "writers/BankIndex.h"

// The bank of a built set and what became of its files.
struct TBankOutcome {
    std::vector<TBankEntry> Entries;
    std::uint64_t Total = 0;
    TBankGeometry Geometry;             // with fixed-size banks
    std::vector<std::uint64_t> BankUse; // per bank: bytes up to its last sound's end
    bool OverBudget = false;
    std::vector<std::string> Written;  // files rewritten because their content changed
    std::vector<std::string> Failures; // messages, one line each
};

// Reads every sound's binary, lays the bank out (in fixed-size banks when the
// set says so) and checks the budget; within it, writes the bank, bank.h and
// bank.inc (and each bank's own file when asked), each only when its content
// differs from the file there. Over the budget, with a sound longer than a
// bank or more banks than allowed, nothing is written.
TBankOutcome BuildBank(const TSoundSet& set, const TSetPlan& plan);

// The file of bank `index` when the set writes one per bank: bank.bin gives
// bank_0.bin, bank_1.bin, ...
std::string EachBankPath(const std::string& bankPath, std::size_t index);

// The refusal of a bank over its budget: total, budget and the largest sounds.
std::string OverBudgetMessage(const TSoundSet& set, const TBankOutcome& outcome);
