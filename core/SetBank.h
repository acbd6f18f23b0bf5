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
    bool OverBudget = false;
    std::vector<std::string> Written;  // files rewritten because their content changed
    std::vector<std::string> Failures; // messages, one line each
};

// Reads every sound's binary, lays the bank out and checks the budget; within
// it, writes the bank, bank.h and bank.inc, each only when its content differs
// from the file there. Over the budget nothing is written; a bank that cannot
// be written fails and leaves its indexes as they were.
TBankOutcome BuildBank(const TSoundSet& set, const TSetPlan& plan);

// The refusal of a bank over its budget: total, budget and the largest sounds.
std::string OverBudgetMessage(const TSoundSet& set, const TBankOutcome& outcome);
