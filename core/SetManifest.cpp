/*
 * Writes a planned and built set as JSON text by joining strings, with no JSON library.
 * FormatSetManifest walks the plan's sounds and takes the placement and quality of each from the
 * outcome by the same index, so both must come from the same plan. The helpers turn text, figures
 * and option values into JSON, and every string that comes from the set must pass through Quoted.
 */
#include "core/SetManifest.h"

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "core/BuildRecord.h"
#include "core/ConversionOptions.h"

namespace {

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (byte < 0x20) {
            // Six characters and the closing zero need seven bytes.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string Number(double value) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) return "null";
    char text[40];
    // Seventeen significant digits are enough to read the same double back.
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Branches not taken are discarded at compile time, so a type needs only the members its own
// branch uses. What falls through to the last one is a level that can be switched off: its dBFS
// figure when on, false when off.
template <typename T> std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? "true" : "false";
    else if constexpr (ChoiceOption<T>)
        return Quoted(TChoice<T>::Word(value));
    else if constexpr (IntegerOption<T>)
        return std::to_string(IntegerOf(value));
    else if constexpr (std::is_same_v<T, double>)
        return Number(value);
    else
        return value.On ? Number(value.Dbfs) : "false";
}

// Every option the settings hold, by its set-file key, in the table's order.
std::string OptionsText(const TConversionSettings& settings) {
    const TSoundOptions options = OptionsOfSettings(settings);
    std::string text;
    ForEachConversionOption([&](const auto& row) {
        // An option without a value is left out, not written as null.
        if (!(options.*row.Field)) return;
        text += (text.empty() ? "" : ", ") + Quoted(row.Info.Key) + ": " + ValueText(*(options.*row.Field));
    });
    return "{" + text + "}";
}

} // namespace

std::string FormatSetManifest(const TSoundSet& set, const TSetPlan& plan, const TSetBuildOutcome& outcome) {
    const TBankOutcome& bank = outcome.Bank;
    std::string text =
        "{\n  \"set\": " + Quoted(set.Path) + ",\n  \"bank\": " + Quoted(set.BankPath) + ",\n  \"sounds\": [\n";
    for (std::size_t i = 0; i < plan.Sounds.size(); ++i) {
        const TSoundPlan& sound = plan.Sounds[i];
        std::string line = "    {\"name\": " + Quoted(sound.Name) + ", \"source\": " + Quoted(sound.Job.SourcePath) +
                           ", \"source-hash\": " + Quoted(FileHashText(sound.Job.SourcePath)) +
                           ", \"options\": " + OptionsText(sound.Settings);
        // Sounds beyond the bank's entries, as when there are none, get no placement keys at all.
        if (i < bank.Entries.size()) {
            const TBankEntry& entry = bank.Entries[i];
            // Without a bank size the image is one piece, so the offset within the bank equals the
            // start in the image.
            line += ", \"bytes\": " + std::to_string(entry.Length) + ", \"bank\": " + std::to_string(entry.Bank) +
                    ", \"offset\": " + std::to_string(bank.Geometry.Size ? entry.Offset : entry.Start) +
                    ", \"start\": " + std::to_string(entry.Start) + ", \"length\": " + std::to_string(entry.Length);
        }
        if (i < outcome.Quality.size() && outcome.Quality[i]) {
            const TRecordedQuality& quality = *outcome.Quality[i];
            line += ", \"snr\": " + Number(quality.SnrDb) +
                    ", \"worst-segment-snr\": " + Number(quality.WorstSegmentSnrDb) +
                    ", \"a-weighted-snr\": " + Number(quality.AWeightedSnrDb);
        }
        // JSON allows no comma after the last element. Comparing i + 1 also avoids subtracting
        // from an unsigned size.
        text += line + "}" + (i + 1 < plan.Sounds.size() ? "," : "") + "\n";
    }
    text += "  ],\n  \"banks\": [\n";
    // BankUse needs a figure for each bank up to Count. Without a bank size, a single bank 0 is
    // listed that is exactly full.
    if (bank.Geometry.Size) {
        for (std::size_t b = 0; b < bank.Geometry.Count; ++b)
            text += "    {\"index\": " + std::to_string(b) + ", \"size\": " + std::to_string(bank.Geometry.Size) +
                    ", \"used\": " + std::to_string(bank.BankUse[b]) +
                    ", \"free\": " + std::to_string(bank.Geometry.Size - bank.BankUse[b]) + "}" +
                    (b + 1 < bank.Geometry.Count ? "," : "") + "\n";
    } else {
        text += "    {\"index\": 0, \"size\": " + std::to_string(bank.Total) +
                ", \"used\": " + std::to_string(bank.Total) + ", \"free\": 0}\n";
    }
    return text + "  ]\n}\n";
}
