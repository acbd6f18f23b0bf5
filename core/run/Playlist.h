#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One playlist row. Id identifies a row for as long as it lives, so that a run
// can keep its place when rows are removed while it lets the window work.
struct TPlaylistEntry {
    bool Checked = true;
    std::string SourceName; // file name with extension ("Name" column)
    std::string SourcePath; // full path ("Path" column)
    std::uint64_t Id = 0;
};

struct TPlaylist {
    std::vector<TPlaylistEntry> Entries;
    std::uint64_t NextId = 1;
};

// Appends a checked entry with a fresh Id and returns it.
TPlaylistEntry& AppendPlaylistEntry(TPlaylist& playlist, const std::string& name, const std::string& path);

// Position of the entry with this Id, or -1 when it is no longer there.
int FindPlaylistEntry(const TPlaylist& playlist, std::uint64_t id);

// True when the last three characters, upper-cased, are "WAV" or "SAM".
bool IsAcceptedSoundFile(const std::string& name);

// What the playlist takes: IsAcceptedSoundFile, and with the preparation on
// also the types only the sound-file library reads (.flac, .ogg, .opus, .mp3,
// .aif, .aiff, any case).
bool IsAcceptedSourceFile(const std::string& name, bool preparationOn);

// True when some entry's SourceName equals the name byte for byte.
bool PlaylistContains(const TPlaylist& playlist, const std::string& name);
