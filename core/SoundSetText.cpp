/*
 * Writes a set back as TOML for ParseSoundSet to read. FormatSoundSet puts the [set] table first,
 * then [defaults] and the sounds, with Options writing the option lines for both. Paths go out as
 * the file gave them, not resolved, so they stay relative to the set file.
 */
#include <cstdio>

#include "core/SoundSet.h"

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        // char may be signed; without the cast a UTF-8 byte such as 0xC3 would be negative and be
        // taken for a control.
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
    // 17 significant digits bring a double back exactly. 3 prints as "3" and gets ".0" below; the
    // n in that search spares inf and nan.
    std::snprintf(text, sizeof text, "%.17g", value);
    std::string number = text;
    // A TOML float needs a point or an exponent.
    if (number.find_first_of(".en") == std::string::npos) number += ".0";
    return number;
}

// Off is written out, since a missing key would let the default through again.
std::string Level(const TLevelOption& level) { return level.On ? Number(level.Dbfs) : "false"; }

// Writes the options that are present and skips the rest, so an unset one still follows the
// defaults after reading back.
std::string Options(const TSoundOptions& o) {
    std::string text;
    const auto line = [&text](const char* key, const std::string& value) {
        text += std::string(key) + " = " + value + "\n";
    };
    const auto flag = [&line](const char* key, const std::optional<bool>& value) {
        if (value) line(key, *value ? "true" : "false");
    };
    if (o.Format) line("format", Quote(FormatWord(*o.Format)));
    if (o.Resolution) line("resolution", std::to_string(BitsOf(*o.Resolution)));
    if (o.Mode) line("mode", Quote(ModeWord(*o.Mode)));
    flag("no-listing", o.NoListing);
    flag("preview", o.Preview);
    flag("c-array", o.CArray);
    flag("prepare", o.Prepare);
    if (o.Rate) line("rate", std::to_string(*o.Rate));
    flag("mono", o.Mono);
    if (o.Normalize) line("normalize", Level(*o.Normalize));
    if (o.Gain) line("gain", Number(*o.Gain));
    flag("dc", o.Dc);
    if (o.Trim) line("trim", Level(*o.Trim));
    flag("dither", o.Dither);
    return text;
}

} // namespace

std::string FormatSoundSet(const TSoundSet& set) {
    std::string text = "[set]\noutput-dir = " + Quote(set.OutputDir) + "\n";
    if (!set.Bank.empty()) text += "bank = " + Quote(set.Bank) + "\n";
    if (set.Align != 1) text += "align = " + std::to_string(set.Align) + "\n";
    if (set.Budget) text += "budget = " + std::to_string(*set.Budget) + "\n";
    if (set.Syntax != TListingSyntax::Db)
        text += "listing-syntax = " + Quote(std::string(ListingSyntaxName(set.Syntax))) + "\n";
    // Built first, so that the header is left out when there is nothing to put under it.
    const std::string defaults = Options(set.Defaults);
    if (!defaults.empty()) text += "\n[defaults]\n" + defaults;
    for (const TSetSound& sound : set.Sounds) {
        text += "\n[[sound]]\nsource = " + Quote(sound.Source) + "\n";
        if (!sound.Name.empty()) text += "name = " + Quote(sound.Name) + "\n";
        text += Options(sound.Options);
    }
    return text;
}
