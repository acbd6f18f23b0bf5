/*
 * Joins the converted binaries of a sound set into one bank image and writes it with its header
 * and include file. BuildBank reads the binaries, lays them out, checks the budget and only then
 * touches the disk, so a refusal leaves the existing files alone. Problems collect as messages in
 * the TBankOutcome that is handed along, and the index of a sound in the plan is also its index in
 * the names, lengths and binaries.
 */
#include "core/SetBank.h"

#include <algorithm>
#include <cstdio>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/Messages.h"

namespace {

// When the file can't be opened, bytes is left as it was; after a read error it holds the part
// read so far. Callers must go by the result.
bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = OpenFileUtf8(path, "rb");
    if (!file) return false;
    bytes.clear();
    unsigned char block[1 << 14];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    // fread returns 0 both at the end and on an error, so the stream has to be asked before it is
    // closed.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Writes the bytes unless the file already holds exactly them, so that a
// build that changed nothing leaves the bank's time stamps alone.
void WriteIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes, TBankOutcome& outcome) {
    std::vector<std::uint8_t> there;
    // A missing or unreadable file counts as different and goes on to be written.
    if (ReadWhole(path, there) && there == bytes) return;
    TOutputFile file;
    if (!file.Create(path)) {
        outcome.Failures.push_back(EscapeControls(CantCreateMessage(path)));
        return;
    }
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        outcome.Failures.push_back(EscapeControls(WriteFailedMessage(path)));
        return;
    }
    // The path is listed only after Commit has succeeded, so Written names neither unchanged nor
    // failed files.
    outcome.Written.push_back(path);
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::string BankName(const TSoundSet& set) { return EscapeControls(set.BankPath.empty() ? set.Path : set.BankPath); }

// Places the sounds in the set's fixed-size banks; false, with the failure
// said, when a sound is longer than a bank or they need more banks than allowed.
bool ShareOutFixedBanks(const TSoundSet& set, const std::vector<std::string>& names,
                        const std::vector<std::uint64_t>& lengths, TBankOutcome& outcome) {
    // The size is dereferenced unchecked: call this only for a set that has a BankSize, as
    // BuildBank does.
    const std::uint64_t size = *set.BankSize;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (lengths[i] > size)
            outcome.Failures.push_back(BankName(set) + ": " + LongerThanBankText(names[i], lengths[i], size));
    // This tests every failure in the outcome, not just those added above; BuildBank has already
    // returned if a binary could not be read.
    if (!outcome.Failures.empty()) return false;
    const TBankSharing sharing = ShareOutBanks(lengths, size, set.Align, set.Placement);
    // BankCount is an upper limit; using fewer banks is fine.
    if (set.BankCount && sharing.BankCount() > *set.BankCount) {
        std::vector<std::string> left;
        std::uint64_t missing = 0;
        // Banks count from 0, so with 2 allowed and 4 needed, the bytes used in banks 2 and 3 are
        // summed, and the sounds placed there are named below.
        for (std::size_t b = *set.BankCount; b < sharing.BankCount(); ++b) missing += sharing.Used[b];
        for (std::size_t i = 0; i < names.size(); ++i)
            if (sharing.Slots[i].Bank >= *set.BankCount) left.push_back(names[i]);
        outcome.Failures.push_back(BankName(set) + ": " +
                                   TooManyBanksText(sharing.BankCount(), *set.BankCount, size, left, missing));
        return false;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        const TBankSlot slot = sharing.Slots[i];
        // The second value is the position in the whole image: bank 2 of 16384 bytes at offset 256
        // gives 33024.
        outcome.Entries.push_back({names[i], slot.Bank * size + slot.Offset, lengths[i], slot.Bank, slot.Offset});
    }
    outcome.Geometry = {size, sharing.BankCount()};
    outcome.BankUse = sharing.Used;
    // Whole banks count, unused ends included, and this padded total is what the budget is
    // compared with.
    outcome.Total = size * sharing.BankCount();
    return true;
}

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
    // The loop reads on after a failure so that one build reports every unreadable binary; the
    // layout needs all the lengths and can't start without them.
    if (!outcome.Failures.empty()) return outcome;
    if (set.BankSize) {
        if (!ShareOutFixedBanks(set, names, lengths, outcome)) return outcome;
    } else {
        outcome.Entries = LayoutBank(names, lengths, set.Align);
        outcome.Total = BankTotal(outcome.Entries);
    }
    // A total equal to the budget passes, and a set without a budget is never over it.
    outcome.OverBudget = set.Budget && outcome.Total > *set.Budget;
    // Without a bank path the layout and total are still returned, but neither the header nor the
    // include file is written.
    if (outcome.OverBudget || set.BankPath.empty()) return outcome;
    const std::vector<std::uint8_t> image = ComposeBank(outcome.Entries, binaries, outcome.Geometry);
    WriteIfChanged(set.BankPath, image, outcome);
    if (set.BankSize && set.BankFileEach)
        for (std::size_t b = 0; b < outcome.Geometry.Count; ++b) {
            // Bank b is the slice from b * Size up to (b + 1) * Size, so the image must hold every
            // bank at full size, the last one too.
            const auto from = image.begin() + static_cast<std::ptrdiff_t>(b * outcome.Geometry.Size);
            WriteIfChanged(EachBankPath(set.BankPath, b),
                           std::vector<std::uint8_t>(from, from + static_cast<std::ptrdiff_t>(outcome.Geometry.Size)),
                           outcome);
        }
    // A failed write above does not stop these; each file adds its own message.
    WriteIfChanged(plan.HeaderPath, Bytes(FormatBankHeader(outcome.Entries, set.BankPath, outcome.Geometry)), outcome);
    WriteIfChanged(plan.IncludePath,
                   Bytes(FormatBankInclude(outcome.Entries, set.BankPath, set.Syntax, outcome.Geometry)), outcome);
    return outcome;
}

std::string EachBankPath(const std::string& bankPath, std::size_t index) {
    const std::string folder = FolderPart(bankPath), name = FileNamePart(bankPath);
    const std::size_t dot = name.rfind('.');
    // Only the last dot splits the name, and a leading one does not: for index 1, "bank.v2.bin"
    // gives "bank.v2_1.bin" and ".bin" gives ".bin_1". The folder is split off first, so its dots
    // don't matter.
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = stem.size() == name.size() ? std::string() : name.substr(stem.size());
    return folder + stem + "_" + std::to_string(index) + extension;
}

std::string OverBudgetMessage(const TSoundSet& set, const TBankOutcome& outcome) {
    std::vector<TBankEntry> largest = outcome.Entries;
    // The sort is stable, so sounds of equal length stay in bank order when the three largest are
    // picked.
    std::stable_sort(largest.begin(), largest.end(),
                     [](const TBankEntry& a, const TBankEntry& b) { return a.Length > b.Length; });
    largest.resize(std::min<std::size_t>(largest.size(), 3));
    std::vector<std::pair<std::string, std::uint64_t>> named;
    for (const TBankEntry& entry : largest) named.emplace_back(entry.Name, entry.Length);
    return OverBudgetText(EscapeControls(set.BankPath.empty() ? set.Path : set.BankPath), outcome.Total,
                          set.Budget.value_or(0), named);
}
