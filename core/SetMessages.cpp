// The texts of sound sets: the set file's problems, the plan's, the build's lines.
#include "core/ConversionOptions.h"
#include "core/Messages.h"

namespace {

// Each phrase carries its own article because it is placed inside a sentence. The switch has no
// default, so a compiler can warn of an enumerator left out; the last return covers a value
// outside the enumeration.
const char* SetValueText(TSetValue value) {
    switch (value) {
    case TSetValue::Table:
        return "a table";
    case TSetValue::Array:
        return "an array";
    case TSetValue::String:
        return "a string";
    case TSetValue::Integer:
        return "an integer";
    case TSetValue::Number:
        return "a number";
    case TSetValue::Flag:
        return "true or false";
    case TSetValue::DateTime:
        return "a date or time";
    case TSetValue::Level:
        return "true, false or a level in dBFS";
    case TSetValue::SetTable:
        return "a table [set]";
    case TSetValue::DefaultsTable:
        return "a table [defaults]";
    case TSetValue::Sounds:
        return "tables [[sound]]";
    }
    return "a value";
}

} // namespace

// A string where an integer belongs gives "expected an integer, found a string".
std::string SetWrongTypeText(TSetValue expected, TSetValue found) {
    return std::string("expected ") + SetValueText(expected) + ", found " + SetValueText(found);
}

std::string SetOutOfRangeText(std::int64_t value, std::int64_t low, std::int64_t high) {
    return std::to_string(value) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
}

// The choices appear in the order given, with a separator only once something is in the list: a
// and b give "a, b".
std::string SetNotOneOfText(const std::string& text, const std::vector<const char*>& choices) {
    std::string list;
    for (const char* choice : choices) {
        list += list.empty() ? "" : ", ";
        list += choice;
    }
    return "\"" + text + "\" is not one of " + list;
}

// The option keys come from the option table, but the other keys are spelled out here. A key added
// to [set] or [[sound]] outside that table has to be added to these texts by hand.
std::string SetUnknownKeyText(TSetTable where) {
    switch (where) {
    case TSetTable::File:
        return "unknown key in the file (known: [set], [defaults], [[sound]])";
    case TSetTable::Set:
        return "unknown key in [set] (known: output-dir, bank, align, budget, bank-size, placement, banks, "
               "bank-files, " +
               SetOptionKeys(TOptionPlace::Set) + ")";
    case TSetTable::Defaults:
        return "unknown key in [defaults] (known: " + SetOptionKeys(TOptionPlace::Sound) + ")";
    case TSetTable::Sound:
        return "unknown key in [[sound]] (known: source, name and the options of [defaults])";
    }
    return "unknown key";
}

// The rule in brackets is wording only; the name is not tested here.
std::string SetNotIdentifierText(const std::string& name) {
    return "\"" + name + "\" is not a C identifier (letters, digits and '_', not first a digit or '_', no keyword)";
}

// PlanSoundSet stores this phrase, or the one for a sound's output, as the owner of each file.
// SetOutputTakenText and SetSourceTakenText then put it after "is also", so it has to read on from
// there, without a capital or a full stop.
std::string SetBankFileOwner(int bankLine) { return "a file of the bank (line " + std::to_string(bankLine) + ")"; }

std::string SetSoundOutputOwner(int soundLine) { return "an output of the sound at line " + std::to_string(soundLine); }

std::string SetNameTakenText(const std::string& name, int otherLine) {
    return "\"" + name + "\" is already the name of the sound at line " + std::to_string(otherLine);
}

std::string SetOutputTakenText(const std::string& output, const std::string& owner) {
    return "its output \"" + EscapeControls(output) + "\" is also " + owner;
}

std::string SetSourceTakenText(const std::string& owner) { return "the source is also " + owner; }

std::string SetNotAFolderText(const std::string& outputDir) { return "\"" + outputDir + "\" is not a folder"; }

// The total must be above the budget: the difference is unsigned and would wrap to a huge number
// otherwise. With 1100 against 1000 the text says "by 100". The largest items are listed in the
// order given; nothing is sorted here.
std::string OverBudgetText(const std::string& subject, std::uint64_t total, std::uint64_t budget,
                           const std::vector<std::pair<std::string, std::uint64_t>>& largest) {
    std::string text = subject + ": " + std::to_string(total) + " bytes, over the budget of " + std::to_string(budget) +
                       " bytes by " + std::to_string(total - budget) + "; largest:";
    for (std::size_t i = 0; i < largest.size(); ++i)
        text += (i ? ", " : " ") + largest[i].first + " " + std::to_string(largest[i].second);
    return text;
}

// The budget is shown only together with the bank's bytes; given alone, it adds nothing. With
// both, a line reads "3 converted, 2 up to date, 0 failed; 4096 bytes of 8192".
std::string SetBuildSummaryText(std::size_t converted, std::size_t upToDate, std::size_t failed,
                                std::optional<std::uint64_t> bankBytes, std::optional<std::uint64_t> budget) {
    std::string line = std::to_string(converted) + " converted, " + std::to_string(upToDate) + " up to date, " +
                       std::to_string(failed) + " failed";
    if (bankBytes) {
        line += "; " + std::to_string(*bankBytes) + " bytes";
        if (budget) line += " of " + std::to_string(*budget);
    }
    return line;
}

std::string GroupedDigits(std::uint64_t value) {
    std::string digits = std::to_string(value), text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, this one included, are a multiple of
        // three. For 1234567 that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567.
        // The test for i > 0 keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string LongerThanBankText(const std::string& name, std::uint64_t length, std::uint64_t bankSize) {
    return name + " is " + std::to_string(length) + " bytes, longer than a bank of " + std::to_string(bankSize) +
           " bytes";
}

// The figures are the caller's and are not checked against each other. The names in left follow
// the colon in the order given.
std::string TooManyBanksText(std::size_t needed, std::uint64_t allowed, std::uint64_t bankSize,
                             const std::vector<std::string>& left, std::uint64_t missing) {
    std::string text = "needs " + std::to_string(needed) + " banks of " + std::to_string(bankSize) + " bytes, " +
                       std::to_string(allowed) + " allowed; " + std::to_string(missing) + " bytes do not fit:";
    for (std::size_t i = 0; i < left.size(); ++i) text += (i ? ", " : " ") + left[i];
    return text;
}

// Only the free bytes are grouped, so 2 banks of 16384 with 1200 free read "2 banks of 16384 B,
// 1,200 B free in the last".
std::string BanksUseText(std::size_t count, std::uint64_t bankSize, std::uint64_t freeInLast) {
    return std::to_string(count) + (count == 1 ? " bank of " : " banks of ") + std::to_string(bankSize) + " B, " +
           GroupedDigits(freeInLast) + " B free in the last";
}

std::string SetDueLine(std::size_t due, std::size_t upToDate) {
    return std::to_string(due) + " to convert, " + std::to_string(upToDate) + " up to date";
}
