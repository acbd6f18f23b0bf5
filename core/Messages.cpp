/*
 * Builds user-facing texts from paths, names, counts and enum values and returns them as strings;
 * nothing here prints or keeps changing state, so the calls need no order. MakeFailure joins a
 * failure kind to its text, mostly by calling the single-message functions, while OutputKindName
 * supplies the noun wherever a text names an output. Paths and names go in exactly as given:
 * EscapeControls is a separate step that none of the other functions takes.
 */
#include "core/Messages.h"

#include "audio/SampleLoader.h"
#include "audio/SourceReader.h"

std::string CantFindMessage(const std::string& path) { return "Can't find file \"" + path + "\"."; }

std::string NoSamplesMessage(const std::string& path) { return "The file \"" + path + "\" holds no samples."; }

std::string OutOfMemoryMessage(const std::string& path) { return "Not enough memory to convert \"" + path + "\"."; }

std::string CantCreateMessage(const std::string& path) { return "Can't creat file \"" + path + "\"."; }

// The text promises that nothing was saved, so it fits only a failure after which the incomplete
// output is discarded.
std::string WriteFailedMessage(const std::string& path) {
    return "Can't write file \"" + path + "\" completely (disk full or I/O error); it was not saved.";
}

// Works byte by byte. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable. A
// backslash also passes unchanged, so the result is for display and can't be turned back into the
// name.
std::string EscapeControls(const std::string& text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed; without the cast a UTF-8 byte would be negative, pass the test
        // for below 0x20 and index kHex out of range.
        const auto u = static_cast<unsigned char>(c);
        // The three short escapes are tested first because they too lie below 0x20 and would
        // otherwise come out in hex. Other controls give two digits, high half first: 0x1B becomes
        // \x1B.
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
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind is left out.
    return "output";
}

std::string NotWrittenLine(const std::string& sourcePath, const std::vector<TOutputKind>& kinds) {
    std::string names;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // The last name is joined with "and", earlier ones with commas: three kinds give "listing,
        // C header and preview", two give "listing and preview".
        if (i > 0) names += i + 1 == kinds.size() ? " and " : ", ";
        names += OutputKindName(kinds[i]);
    }
    return sourcePath + ": " + names + " not written";
}

std::string NeedsPreparationMessage(const std::string& path, const std::string& format) {
    return "Can't convert \"" + path + "\": it holds " + format + " sound, which only the preparation reads. " +
           kPreparationHint;
}

// The formatTag matters for NotPcm alone; other kinds ignore it.
TFailure MakeFailure(TFailureKind kind, const std::string& path, std::uint16_t formatTag) {
    switch (kind) {
    case TFailureKind::SourceNotFound:
        return {kind, path, CantFindMessage(path)};
    case TFailureKind::NotPcm:
        return {kind, path, NotPcmMessage(path, formatTag)};
    case TFailureKind::BadWidth:
        // This text doesn't name the file; the path is found only in the failure's own field.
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
        // The limit shown is this constant, not a value from the caller, so it must be the one the
        // reading stopped at.
        return {kind, path, StreamTooLongMessage(path, kMaxStreamedSourceBytes)};
    case TFailureKind::PrepareFailed:
    case TFailureKind::NameRefused:
    case TFailureKind::NeedsPreparation:
        break; // its text comes from the step that failed
    }
    // The message stays empty here, so the caller has to supply it. OutputNameProblem instead
    // builds its NameRefused failure directly, text included.
    return {kind, path, std::string()};
}

// OutputNameProblem passes the later file of its list as what and the earlier as other, with the
// source first: a binary landing on the source reads "its binary and its source would both be".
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
    // Only the opening quote goes in here; the closing one begins the literal appended next.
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

// Argument order matters, since the second source is declared the winner. One output stands as an
// example for the whole shared set.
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

// Has no leading space, so whoever puts it after kBitsMessage must add one.
std::string ItHasBitsText(unsigned bits) { return "It has " + std::to_string(bits) + "."; }

std::string SharedOutputsQuestion(const std::vector<std::string>& lines) {
    std::string text = "These entries write outputs of the same names; the later one's outputs replace the earlier "
                       "one's:\n";
    // Each pair brings its own leading line break; with the one ending the heading, this leaves a
    // blank line before the first pair.
    for (const std::string& line : lines) text += "\n" + line;
    return text + "\n\nGo on with the run?";
}

std::string SaveChangesQuestion(const std::string& setName) { return "Save the changes to " + setName + "?"; }

// Only a count of 1 takes the singular: "1 entry is", but "0 entries are" and "3 entries are".
std::string DropPlaylistQuestion(std::size_t entries) {
    return "The playlist's " + std::to_string(entries) + (entries == 1 ? " entry is" : " entries are") +
           " in no set and will be taken out of the playlist. (File, New Set makes a set of them.)";
}

std::string RewriteSetQuestion(const std::string& setName) {
    return setName + " will be written anew: its comments and layout are not kept.";
}

// Like SetBuildingLine, returns a bare line without a final period or line break.
std::string DestinationGoneLine(const std::string& folder) {
    return "The remembered destination folder " + folder + " is gone: outputs go beside each source";
}

std::string SetBuildingLine(const std::string& setName) { return "building " + setName; }
