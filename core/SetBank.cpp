#include "core/SetBank.h"

#include <algorithm>
#include <cstdio>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/Messages.h"

namespace {

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (!file) return false;
    bytes.clear();
    unsigned char block[1 << 14];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Writes the bytes unless the file already holds exactly them, so that a
// build that changed nothing leaves the bank's time stamps alone. False when
// the file is not what it should be.
bool WriteIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes, TBankOutcome& outcome) {
    std::vector<std::uint8_t> there;
    if (ReadWhole(path, there) && there == bytes) return true;
    TOutputFile file;
    if (!file.Create(path)) {
        outcome.Failures.push_back(EscapeControls(CantCreateMessage(path)));
        return false;
    }
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        outcome.Failures.push_back(EscapeControls(WriteFailedMessage(path)));
        return false;
    }
    outcome.Written.push_back(path);
    return true;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

} // namespace

TBankOutcome BuildBank(const TSoundSet& set, const TSetPlan& plan) {
    TBankOutcome outcome;
    std::vector<std::vector<std::uint8_t>> binaries(plan.Sounds.size());
    std::vector<std::string> names;
    std::vector<std::uint64_t> lengths;
    for (std::size_t i = 0; i < plan.Sounds.size(); ++i) {
        if (!ReadWhole(plan.Sounds[i].Job.BinaryPath(), binaries[i]))
            outcome.Failures.push_back(EscapeControls(CantFindMessage(plan.Sounds[i].Job.BinaryPath())));
        names.push_back(plan.Sounds[i].Name);
        lengths.push_back(binaries[i].size());
    }
    if (!outcome.Failures.empty()) return outcome;
    outcome.Entries = LayoutBank(names, lengths, set.Align);
    outcome.Total = BankTotal(outcome.Entries);
    outcome.OverBudget = set.Budget && outcome.Total > *set.Budget;
    if (outcome.OverBudget || set.BankPath.empty()) return outcome;
    // Indexes beside a bank that is not there, or an older one, would point into the wrong bytes.
    if (!WriteIfChanged(set.BankPath, ComposeBank(outcome.Entries, binaries), outcome)) return outcome;
    WriteIfChanged(plan.HeaderPath, Bytes(FormatBankHeader(outcome.Entries, set.Bank)), outcome);
    WriteIfChanged(plan.IncludePath, Bytes(FormatBankInclude(outcome.Entries, set.Bank, set.Syntax)), outcome);
    return outcome;
}

std::string OverBudgetMessage(const TSoundSet& set, const TBankOutcome& outcome) {
    std::vector<TBankEntry> largest = outcome.Entries;
    std::stable_sort(largest.begin(), largest.end(),
                     [](const TBankEntry& a, const TBankEntry& b) { return a.Length > b.Length; });
    largest.resize(std::min<std::size_t>(largest.size(), 3));
    std::vector<std::pair<std::string, std::uint64_t>> named;
    for (const TBankEntry& entry : largest) named.emplace_back(entry.Name, entry.Length);
    return OverBudgetText(EscapeControls(set.BankPath.empty() ? set.Path : set.BankPath), outcome.Total,
                          set.Budget.value_or(0), named);
}
