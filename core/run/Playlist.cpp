/*
 * Keeps the list of playlist rows and decides by file name what may enter it. Rows are found again
 * by Id, since their positions shift when others are removed.
 */
#include "core/run/Playlist.h"

#include <cctype>

TPlaylistEntry& AppendPlaylistEntry(TPlaylist& playlist, const std::string& name, const std::string& path) {
    TPlaylistEntry entry;
    entry.Checked = true;
    entry.SourceName = name;
    entry.SourcePath = path;
    // Ids count up from 1 and are not reused, so an Id of 0 belongs to no appended row.
    entry.Id = playlist.NextId++;
    playlist.Entries.push_back(entry);
    // The reference points into the vector, so a later append may invalidate it.
    return playlist.Entries.back();
}

int FindPlaylistEntry(const TPlaylist& playlist, std::uint64_t id) {
    for (std::size_t i = 0; i < playlist.Entries.size(); ++i)
        if (playlist.Entries[i].Id == id) return static_cast<int>(i);
    return -1;
}

bool IsAcceptedSoundFile(const std::string& name) {
    // No dot is asked for: a file named just "wav" passes. Shorter names would make the substr
    // below start out of range.
    if (name.size() < 3) return false;
    std::string tail = name.substr(name.size() - 3);
    // The cast to unsigned char matters because toupper is undefined for negative values, which
    // bytes beyond ASCII can have.
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == "WAV" || tail == "SAM";
}

bool PlaylistContains(const TPlaylist& playlist, const std::string& name) {
    for (const auto& e : playlist.Entries)
        if (e.SourceName == name) return true;
    return false;
}

bool IsAcceptedSourceFile(const std::string& name, bool preparationOn) {
    if (IsAcceptedSoundFile(name)) return true;
    // The last dot counts, so "a.b.flac" has the extension flac.
    const std::size_t dot = name.rfind('.');
    if (!preparationOn || dot == std::string::npos) return false;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* known : {"flac", "ogg", "opus", "mp3", "aif", "aiff"})
        if (extension == known) return true;
    return false;
}
