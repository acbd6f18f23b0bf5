#pragma once
#include <cstdint>
#include <map>
#include <string>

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

// The document and playlist entries read from a set file's parse: one entry
// per sound (paths resolved), their own names and options, and the text it
// was read from as the saved state.
struct TOpenedSet {
    TSetDocument Document;
    TPlaylist Playlist;
};
TOpenedSet OpenedSet(const std::string& path, const TSoundSet& set, const TConversionSettings& settings);
