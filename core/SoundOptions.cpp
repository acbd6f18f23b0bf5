#include <algorithm>
#include <filesystem>

#include "base/Paths.h"
#include "core/Messages.h"
#include "core/SoundSet.h"
#include "writers/CArray.h"

namespace {

template <typename T> void Take(std::optional<T>& into, const std::optional<T>& own) {
    if (own) into = own;
}

} // namespace

TSoundOptions MergeSoundOptions(const TSoundOptions& base, const TSoundOptions& own) {
    TSoundOptions merged = base;
    Take(merged.Format, own.Format);
    Take(merged.Resolution, own.Resolution);
    Take(merged.Mode, own.Mode);
    Take(merged.NoListing, own.NoListing);
    Take(merged.Preview, own.Preview);
    Take(merged.CArray, own.CArray);
    Take(merged.Prepare, own.Prepare);
    Take(merged.Rate, own.Rate);
    Take(merged.Mono, own.Mono);
    Take(merged.Normalize, own.Normalize);
    Take(merged.Gain, own.Gain);
    Take(merged.Dc, own.Dc);
    Take(merged.Trim, own.Trim);
    Take(merged.Dither, own.Dither);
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
    const TSoundOptions options = MergeSoundOptions(set.Defaults, sound.Options);
    TConversionSettings settings;
    settings.Format = options.Format.value_or(TOutputFormat::Adpcm);
    settings.Resolution = options.Resolution.value_or(TResolution::Bits8);
    settings.Mode = options.Mode.value_or(TCodingMode::Normal);
    settings.FollowSourceFolder = false;
    settings.DestinationFolder = set.OutputDirPath;
    settings.ListingEnabled = !options.NoListing.value_or(false);
    settings.ListingSyntax = set.Syntax;
    settings.PreviewEnabled = options.Preview.value_or(false);
    settings.CArrayEnabled = options.CArray.value_or(false);
    TPrepareOptions& prepare = settings.Preparation;
    prepare.RateHz = options.Rate.value_or(0);
    prepare.Mono = options.Mono.value_or(false);
    if (options.Normalize && options.Normalize->On) prepare.NormalizeDbfs = options.Normalize->Dbfs;
    prepare.GainDb = options.Gain;
    prepare.RemoveDc = options.Dc.value_or(false);
    if (options.Trim && options.Trim->On) prepare.TrimDbfs = options.Trim->Dbfs;
    prepare.Dither = options.Dither.value_or(false);
    prepare.Enabled = options.Prepare.value_or(false) || prepare.RateHz != 0 || prepare.Mono || prepare.NormalizeDbfs ||
                      prepare.GainDb || prepare.RemoveDc || prepare.TrimDbfs || prepare.Dither;
    return settings;
}

// The names --c-array would make itself are the ones a set may give.
bool IsSoundName(std::string_view name) { return !name.empty() && CIdentifierFromName(std::string(name)) == name; }
