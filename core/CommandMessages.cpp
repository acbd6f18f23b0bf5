// The command line's own lines: usage problems, and what decode and compare say.
#include "core/ConversionSettings.h"
#include "core/Messages.h"

// Endings come from kCodingModes, so a new mode shows up in the text without a change here. Those
// of resolution 8 come before those of 9: two modes lettered x and y would give "_8x, _8y, _9x or
// _9y".
std::string StreamNameEndingsText() {
    std::vector<std::string> endings;
    for (const char* bits : {"8", "9"})
        for (const TCodingModeRow& mode : kCodingModes) endings.push_back(std::string("_") + bits + mode.Letter);
    std::string text;
    // The first ending is tested for before the last, so a lone ending gets no joiner. Of four,
    // those at 1 and 2 follow a comma and the one at 3 follows " or ".
    for (std::size_t i = 0; i < endings.size(); ++i)
        text += (i == 0 ? "" : i + 1 == endings.size() ? " or " : ", ") + endings[i];
    return text;
}

std::string DecodeNeedsResolutionLine(const std::string& input) {
    return "zovirava-cli decode: the resolution of \"" + input + "\" is needed: give --resolution 8 or 9 (its name does not end in " +
           StreamNameEndingsText() + ")";
}

// Only Compare uses `other`, and Convert names no file at all. A new command kind needs its own
// case: without one `what` stays empty and the sentence loses its verb.
std::string CommandOutOfMemoryLine(TCommandKind command, const std::string& file, const std::string& other) {
    const std::string quoted = "\"" + EscapeControls(file) + "\"";
    std::string what;
    switch (command) {
    case TCommandKind::Info:
        what = "read " + quoted;
        break;
    case TCommandKind::Convert:
        what = "convert";
        break;
    case TCommandKind::Build:
        what = "build " + quoted;
        break;
    case TCommandKind::Decode:
        what = "decode " + quoted;
        break;
    case TCommandKind::Compare:
        what = "compare " + quoted + " and \"" + EscapeControls(other) + "\"";
        break;
    }
    return "Not enough memory to " + what + ".";
}

std::string ConvertUsageLine(const std::string& problem) { return "zovirava-cli convert: " + problem; }

// A dry run changes only the wording of the first count: 3, 1 and true give "3 to convert, 1
// failed".
std::string ConvertSummaryLine(std::size_t succeeded, std::size_t failed, bool dryRun) {
    return std::to_string(succeeded) + (dryRun ? " to convert, " : " converted, ") + std::to_string(failed) +
           " failed";
}

// A bare fragment that names neither command nor option; the caller has to supply that context.
std::string NotANumberText(const std::string& text) { return "not a number: " + text; }

std::string DecodeNotAStreamLine(const std::string& input, int resolution) {
    return input + ": not an ADPCM stream of resolution " + std::to_string(resolution);
}

std::string DecodeNoEndMarkerLine(const std::string& input) {
    return input + ": the stream has no end marker; it is incomplete";
}

// The text says the decoding went ahead at resolution 8, so it fits only a stream decoded that
// way.
std::string DecodeLeadByte9Warning(const std::string& input) {
    return input + ": warning: the stream begins with 0x81, the lead byte of a resolution 9 stream; decoded at "
                   "resolution 8 as asked";
}

// The count picks noun and verb together: 1 gives "1 byte follows", 2 gives "2 bytes follow". Zero
// would still read as a warning, so call it only when something follows the marker.
std::string DecodeBytesAfterEndWarning(const std::string& input, std::uint64_t after) {
    return input + ": warning: " + std::to_string(after) + (after == 1 ? " byte follows" : " bytes follow") +
           " the end marker and were not decoded";
}

std::string DecodeTooLongLine(const std::string& input) { return input + ": too long for a wave file"; }

std::string CompareNoSamplesLine(const std::string& path) { return "\"" + path + "\" holds no samples to compare."; }

std::string CompareRatesWarning(std::uint32_t rateA, std::uint32_t rateB) {
    return "warning: the sample rates differ: A has " + std::to_string(rateA) + " Hz, B has " + std::to_string(rateB) +
           " Hz";
}

std::string CompareChannelsWarning(std::uint16_t channelsA, std::uint16_t channelsB) {
    return "warning: the channel counts differ: A has " + std::to_string(channelsA) + ", B has " +
           std::to_string(channelsB);
}

// `compared` is printed as given, not worked out from the two counts; the caller passes the number
// it really compared.
std::string CompareLengthsLine(std::size_t countA, std::size_t countB, std::size_t compared) {
    return "lengths differ: A has " + std::to_string(countA) + " samples, B has " + std::to_string(countB) +
           "; the first " + std::to_string(compared) + " were compared";
}
