/*
 * Works out what applies to one sound of a set: options merged from the defaults, paths taken
 * relative to the set file, and the names allowed. It also builds the line that reports a problem.
 */
#include <filesystem>

#include "base/Paths.h"
#include "core/ConversionOptions.h"
#include "core/Messages.h"
#include "core/SoundSet.h"
#include "writers/CArray.h"

TSoundOptions MergeSoundOptions(const TSoundOptions& base, const TSoundOptions& own) {
    TSoundOptions merged = base;
    ForEachConversionOption([&](const auto& row) {
        // Tests whether the option is given, not its value, so an explicit false in `own`
        // overrides a true in `base`.
        if (own.*row.Field) merged.*row.Field = own.*row.Field;
    });
    return merged;
}

std::string SetProblemLine(const std::string& setPath, const TSetProblem& problem) {
    std::string line = EscapeControls(setPath) + ":";
    if (problem.Line > 0) line += std::to_string(problem.Line) + ":";
    line += " ";
    if (!problem.Key.empty()) line += EscapeControls(problem.Key) + ": ";
    return line + EscapeControls(problem.Text);
}

std::string SetRelativePath(const std::string& setPath, const std::string& path) {
    if (PathFromUtf8(path).is_absolute()) return path;
    return FolderPart(setPath) + path;
}

// As convert turns its options into the window's settings, with --output-dir.
TConversionSettings SoundSettings(const TSoundSet& set, const TSetSound& sound) {
    TSoundOptions options = MergeSoundOptions(set.Defaults, sound.Options);
    // Comes after the merge, so the set's syntax replaces one given in the defaults or the sound.
    options.ListingSyntax = set.Syntax;
    TConversionSettings settings = SettingsOfOptions(options);
    settings.FollowSourceFolder = false;
    settings.DestinationFolder = set.OutputDirPath;
    return settings;
}

// The names --c-array would make itself are the ones a set may give.
bool IsSoundName(std::string_view name) { return !name.empty() && CIdentifierFromName(std::string(name)) == name; }
