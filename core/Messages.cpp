#include "core/Messages.h"

#include "audio/SampleLoader.h"
#include "audio/SourceReader.h"
#include "base/OutputFile.h"

std::string CantFindMessage(const std::string& path) { return "Can't find file \"" + path + "\"."; }

std::string NoSamplesMessage(const std::string& path) { return "The file \"" + path + "\" holds no samples."; }

std::string OutOfMemoryMessage(const std::string& path) { return "Not enough memory to convert \"" + path + "\"."; }

std::string EscapeControls(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (u < 0x20 || u == 0x7F)
            out += std::string("\\x") + kHex[u >> 4] + kHex[u & 15];
        else
            out += c;
    }
    return out;
}

std::string OutputKindName(TOutputKind kind) {
    switch (kind) {
    case TOutputKind::Binary:
        return "binary";
    case TOutputKind::Listing:
        return "listing";
    case TOutputKind::Preview:
        return "preview";
    case TOutputKind::CArray:
        return "C header";
    }
    return "output";
}

std::string NotWrittenLine(const std::string& sourcePath, const std::vector<TOutputKind>& kinds) {
    std::string names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) names += i + 1 == kinds.size() ? " and " : ", ";
        names += OutputKindName(kinds[i]);
    }
    return sourcePath + ": " + names + " not written";
}

std::string NeedsPreparationMessage(const std::string& path, const std::string& format) {
    return "Can't convert \"" + path + "\": it holds " + format + " sound, which only the preparation reads. " +
           kPreparationHint;
}

TFailure MakeFailure(TFailureKind kind, const std::string& path, std::uint16_t formatTag) {
    switch (kind) {
    case TFailureKind::SourceNotFound:
        return {kind, path, CantFindMessage(path)};
    case TFailureKind::NotPcm:
        return {kind, path, NotPcmMessage(path, formatTag)};
    case TFailureKind::BadWidth:
        return {kind, path, kBitsMessage};
    case TFailureKind::NoSamples:
        return {kind, path, NoSamplesMessage(path)};
    case TFailureKind::CantCreate:
        return {kind, path, CantCreateMessage(path)};
    case TFailureKind::WriteFailed:
        return {kind, path, WriteFailedMessage(path)};
    case TFailureKind::OutOfMemory:
        return {kind, path, OutOfMemoryMessage(path)};
    case TFailureKind::ReadFailed:
        return {kind, path, "Can't read file \"" + path + "\" completely; it was not converted."};
    case TFailureKind::TooLong:
        return {kind, path, StreamTooLongMessage(path, kMaxStreamedSourceBytes)};
    case TFailureKind::PrepareFailed:
    case TFailureKind::NameRefused:
    case TFailureKind::NeedsPreparation:
        break; // its text comes from the step that failed
    }
    return {kind, path, std::string()};
}

std::string NameClashMessage(const std::string& source, const std::string& what, const std::string& other,
                             const std::string& path) {
    return "Can't convert \"" + source + "\": its " + what + " and its " + other + " would both be \"" + path + "\".";
}

std::string LabelControlMessage(const std::string& source, const std::string& label) {
    return "Can't convert \"" + source + "\": the listing's label \"" + label + "\" would hold a control character.";
}

std::string CantPrepareMessage(const std::string& source, const std::string& problem) {
    return "Can't prepare \"" + source + "\": " + problem;
}

std::string FolderSourceMessage(const std::string& source) {
    std::string text = source; // piece by piece, as below
    text.insert(text.begin(), '"');
    text += "\" is a folder, not a sound file.";
    return text;
}

std::string ReplacesSourceMessage(const std::string& source, TOutputKind kind, const std::string& output,
                                  const std::string& victim) {
    return "Can't convert \"" + source + "\": its " + OutputKindName(kind) + " \"" + output + "\" would replace \"" +
           victim + "\", a source of this run.";
}

std::string CNameClashMessage(const std::string& source, const std::string& header, const std::string& name,
                              const std::string& otherHeader, const std::string& otherSource) {
    return "Can't convert \"" + source + "\": its C header \"" + header + "\" would define \"" + name + "\", as \"" +
           otherHeader + "\" of \"" + otherSource + "\" does.";
}

std::string SharedOutputsWarning(const std::string& earlierSource, const std::string& laterSource,
                                 const std::string& output) {
    return "warning: \"" + earlierSource + "\" and \"" + laterSource + "\" write the same outputs (\"" + output +
           "\", ...); \"" + laterSource + "\", the later, wins.";
}

std::string NotAFolderSourceMessage(const std::string& source) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely on "literal" + string.
    std::string text = source;
    text.insert(text.begin(), '"');
    text += "\" is a pipe or device, not a file to put outputs beside: give --output-dir.";
    return text;
}

std::string SharedOutputsLine(const std::string& earlierSource, const std::string& laterSource,
                              const std::string& output) {
    return "\"" + earlierSource + "\" and \"" + laterSource + "\" (\"" + output + "\", ...)";
}

namespace {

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

std::string SetWrongTypeText(TSetValue expected, TSetValue found) {
    return std::string("expected ") + SetValueText(expected) + ", found " + SetValueText(found);
}

std::string SetOutOfRangeText(std::int64_t value, std::int64_t low, std::int64_t high) {
    return std::to_string(value) + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")";
}

std::string SetNotOneOfText(const std::string& text, const std::vector<const char*>& choices) {
    std::string list;
    for (const char* choice : choices) {
        list += list.empty() ? "" : ", ";
        list += choice;
    }
    return "\"" + text + "\" is not one of " + list;
}

std::string SetUnknownKeyText(TSetTable where) {
    switch (where) {
    case TSetTable::File:
        return "unknown key in the file (known: [set], [defaults], [[sound]])";
    case TSetTable::Set:
        return "unknown key in [set] (known: output-dir, bank, align, budget, listing-syntax)";
    case TSetTable::Defaults:
        return "unknown key in [defaults] (known: format, resolution, mode, no-listing, preview, c-array, prepare, "
               "rate, mono, normalize, gain, dc, trim, dither)";
    case TSetTable::Sound:
        return "unknown key in [[sound]] (known: source, name and the options of [defaults])";
    }
    return "unknown key";
}

std::string SetNotIdentifierText(const std::string& name) {
    return "\"" + name + "\" is not a C identifier (letters, digits and '_', not first a digit or '_', no keyword)";
}

std::string SetBankFileOwner(int bankLine) { return "a file of the bank (line " + std::to_string(bankLine) + ")"; }

std::string SetSoundOutputOwner(int soundLine) {
    return "an output of the sound at line " + std::to_string(soundLine);
}

std::string SetNameTakenText(const std::string& name, int otherLine) {
    return "\"" + name + "\" is already the name of the sound at line " + std::to_string(otherLine);
}

std::string SetOutputTakenText(const std::string& output, const std::string& owner) {
    return "its output \"" + EscapeControls(output) + "\" is also " + owner;
}

std::string SetSourceTakenText(const std::string& owner) { return "the source is also " + owner; }

std::string SetNotAFolderText(const std::string& outputDir) { return "\"" + outputDir + "\" is not a folder"; }

std::string DecodeNeedsResolutionLine(const std::string& input) {
    return "zovirava-cli decode: the resolution of \"" + input +
           "\" is needed: give --resolution 8 or 9 (its name does not end in _8F, _8N, _8B, _9F, _9N or _9B)";
}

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
