#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/ConversionOptions.h"
#include "core/ConversionSettings.h"
#include "core/Playlist.h"
#include "core/SoundSet.h"

// A set as the window keeps it: the playlist is the set's sounds, the window's
// settings are its defaults, and each entry may have its own name and options.
// What the window saves is the text of FormatWindowSet; so "modified" is a
// comparison with the text last read or written, never a flag to forget.
struct TSetEntryOwn {
    std::string Name;      // empty: made from the binary's name
    TSoundOptions Options; // what this entry sets for itself
};

struct TSetDocument {
    std::string Path; // the set file; empty until saved
    TSoundSet Head;   // [set]: output-dir, bank, align, budget (sounds and defaults come from the window)
    std::map<std::uint64_t, TSetEntryOwn> Own; // by playlist entry Id
    std::string SavedText;                     // as last read or written
    // The file itself as last read or written (a person's comments and
    // layout in it), and the sound of it that each entry is.
    std::string FileText;
    std::map<std::uint64_t, int> SoundOfEntry;
};

// A new set: outputs into "out" beside the set file, no bank.
TSetDocument NewSetDocument();

// The window's settings with a set's defaults and listing syntax in them;
// what a set does not hold (destination, output names) stays.
TConversionSettings SettingsWithDefaults(TConversionSettings settings, const TSoundSet& set);

// A source's path as the set file at setPath gives it: relative to its
// folder where it can be, with '/' between folders.
std::string SourceInSet(const std::string& setPath, const std::string& sourcePath);

// The file the window would save now for this playlist and these settings.
std::string FormatWindowSet(const TSetDocument& document, const TPlaylist& playlist,
                            const TConversionSettings& settings);

// The set exactly as `build` would read it from that text at the document's path.
TSetParse WindowSet(const TSetDocument& document, const TPlaylist& playlist, const TConversionSettings& settings);

// The mistakes `build` would find in that set, as the reader and the plan
// check it; sources that are not there are left to the build.
std::vector<TSetProblem> WindowSetMistakes(const TSetDocument& document, const TPlaylist& playlist,
                                           const TConversionSettings& settings);
// The mistakes of `after` that `before` does not have (lines aside): what a
// change brings in.
std::vector<TSetProblem> NewSetMistakes(const std::vector<TSetProblem>& before, const std::vector<TSetProblem>& after);

// The document and playlist entries read from a set file's parse: one entry
// per sound (paths resolved), their own names and options, and the text it
// was read from as the saved state.
struct TOpenedSet {
    TSetDocument Document;
    TPlaylist Playlist;
};
TOpenedSet OpenedSet(const std::string& path, const TSoundSet& set, const TConversionSettings& settings);
