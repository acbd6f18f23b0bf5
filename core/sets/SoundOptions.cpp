#include <algorithm>
#include <filesystem>

#include "base/Paths.h"
#include "core/options/ConversionOptions.h"
#include "core/messages/Messages.h"
#include "core/sets/SoundSet.h"
#include "writers/CArray.h"

TSoundOptions MergeSoundOptions(const TSoundOptions& base, const TSoundOptions& own) {
    TSoundOptions merged = base;
    ForEachConversionOption([&](const auto& row) {
        if (own.*row.Field) merged.*row.Field = own.*row.Field;
    });
    return merged;
}

std::string SetProblemLine(const std::string& setPath, const TSetProblem& problem) {
    std::string line = setPath + ":";
    if (problem.Line > 0) line += std::to_string(problem.Line) + ":";
    line += " ";
    if (!problem.Key.empty()) line += problem.Key + ": ";
    return line + problem.Text;
}

std::string SetRelativePath(const std::string& setPath, const std::string& path) {
    if (PathFromUtf8(path).is_absolute()) return path;
    const std::string folder = FolderPart(setPath);
#ifdef _WIN32
    // A \\?\ path is taken as it stands: '/' is no separator in it.
    if (folder.starts_with("\\\\?\\")) {
        std::string joined = folder + path;
        std::replace(joined.begin() + static_cast<std::ptrdiff_t>(folder.size()), joined.end(), '/', '\\');
        return joined;
    }
#endif
    return folder + path;
}

// As convert turns its options into the window's settings, with --output-dir.
TConversionSettings SoundSettings(const TSoundSet& set, const TSetSound& sound) {
    TSoundOptions options = MergeSoundOptions(set.Defaults, sound.Options);
    options.ListingSyntax = set.Syntax;
    TConversionSettings settings = SettingsOfOptions(options);
    settings.FollowSourceFolder = false;
    settings.DestinationFolder = set.OutputDirPath;
    return settings;
}

// The names --c-array would make itself are the ones a set may give.
bool IsSoundName(std::string_view name) { return !name.empty() && CIdentifierFromName(std::string(name)) == name; }
