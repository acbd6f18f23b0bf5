/*
 * Turns a sound set back into TOML text for the set file. FormatSoundSet writes the keys of [set]
 * itself and leaves the conversion options to Options, which walks the shared option table and has
 * ValueText spell each value by its type. Text goes through Quote and floating-point values
 * through Number. Every piece is simply appended, so the order of the calls is the order of the
 * file.
 */
#include <cstdio>

#include "core/ConversionOptions.h"
#include "core/SoundSet.h"

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed and pass the
        // < 0x20 test; UTF-8 text must go through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string Number(double value) {
    char text[40];
    // 17 significant digits are enough to read back the same double. 3 prints as "3" and becomes
    // "3.0"; 1e+20 stays, and the 'n' in the set lets inf and nan through as well.
    std::snprintf(text, sizeof text, "%.17g", value);
    std::string number = text;
    // A TOML float needs a point or an exponent.
    if (number.find_first_of(".en") == std::string::npos) number += ".0";
    return number;
}

// A level that is off is written as false, and its Dbfs is not kept.
std::string Level(const TLevelOption& level) { return level.On ? Number(level.Dbfs) : "false"; }

template <typename T> std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (ChoiceOption<T>)
        return Quote(TChoice<T>::Word(value));
    else if constexpr (IntegerOption<T>)
        return std::to_string(IntegerOf(value));
    else if constexpr (std::is_same_v<T, double>)
        return Number(value);
    else
        return Level(value);
}

// "key = value" of each option of that place that is set, in the table's order.
std::string Options(const TSoundOptions& options, TOptionPlace place) {
    std::string text;
    ForEachConversionOption([&](const auto& row) {
        if (row.Info.Place == place && options.*row.Field)
            text += std::string(row.Info.Key) + " = " + ValueText(*(options.*row.Field)) + "\n";
    });
    return text;
}

} // namespace

std::string FormatSoundSet(const TSoundSet& set) {
    std::string text = "[set]\noutput-dir = " + Quote(set.OutputDir) + "\n";
    if (!set.Bank.empty()) text += "bank = " + Quote(set.Bank) + "\n";
    if (set.Align != 1) text += "align = " + std::to_string(set.Align) + "\n";
    if (set.Budget) text += "budget = " + std::to_string(*set.Budget) + "\n";
    if (set.BankSize) {
        text += "bank-size = " + std::to_string(*set.BankSize) + "\n";
        if (set.Placement == TBankPlacement::Pack) text += "placement = \"pack\"\n";
        if (set.BankCount) text += "banks = " + std::to_string(*set.BankCount) + "\n";
        if (set.BankFileEach) text += "bank-files = \"each\"\n";
    }
    // The syntax borrows an options object so that its key and word come from the same table as
    // the other options. It must be appended before [defaults], since a TOML key belongs to the
    // last header above it.
    TSoundOptions head;
    if (set.Syntax != TListingSyntax::Db) head.ListingSyntax = set.Syntax;
    text += Options(head, TOptionPlace::Set);
    const std::string defaults = Options(set.Defaults, TOptionPlace::Sound);
    if (!defaults.empty()) text += "\n[defaults]\n" + defaults;
    for (const TSetSound& sound : set.Sounds) {
        text += "\n[[sound]]\nsource = " + Quote(sound.Source) + "\n";
        if (!sound.Name.empty()) text += "name = " + Quote(sound.Name) + "\n";
        text += Options(sound.Options, TOptionPlace::Sound);
    }
    return text;
}
