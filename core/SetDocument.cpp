/*
 * Carries a sound set between its file text and the window's form, which is a playlist, the
 * settings and a map of each entry's own values by Id. OpenedSet splits a parsed set into those
 * pieces and FormatWindowSet joins them into text again. WindowSet parses that text, so the
 * mistakes reported are those of exactly what would be saved.
 */
#include "core/SetDocument.h"

#include <algorithm>
#include <filesystem>

#include "base/Paths.h"
#include "core/ConversionOptions.h"
#include "core/SetPlan.h"

TSetDocument NewSetDocument() {
    TSetDocument document;
    document.Head.OutputDir = "out";
    return document;
}

TConversionSettings SettingsWithDefaults(TConversionSettings settings, const TSoundSet& set) {
    // The set's defaults over convert's own, as a sound without options of
    // its own is converted; the window keeps its destination and names.
    CopyOptionSettings(SoundSettings(set, TSetSound{}), settings);
    return settings;
}

// Works on the text of the paths, so neither file has to exist and links are not followed. With
// the set at /p/game/set and the source at /p/wav/a.wav, the result is ../wav/a.wav.
std::string SourceInSet(const std::string& setPath, const std::string& sourcePath) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = fs::absolute(PathFromUtf8(setPath), error).parent_path().lexically_normal();
    const fs::path source = fs::absolute(PathFromUtf8(sourcePath), error).lexically_normal();
    // Another drive, or no common root: the full path.
    fs::path shown = folder.root_name() == source.root_name() ? source.lexically_relative(folder) : fs::path{};
    if (shown.empty()) shown = source;
    return Utf8FromPath(fs::path(shown.generic_u8string()));
}

std::string FormatWindowSet(const TSetDocument& document, const TPlaylist& playlist,
                            const TConversionSettings& settings) {
    TSoundSet set = document.Head;
    set.Syntax = settings.ListingSyntax;
    set.Defaults = OptionsOfSettings(settings);
    set.Sounds.clear();
    for (const TPlaylistEntry& entry : playlist.Entries) {
        TSetSound sound;
        sound.Source = SourceInSet(document.Path, entry.SourcePath);
        // An entry missing from Own keeps an empty name and no options, so the set's defaults
        // apply to it.
        if (const auto own = document.Own.find(entry.Id); own != document.Own.end()) {
            sound.Name = own->second.Name;
            sound.Options = own->second.Options;
        }
        set.Sounds.push_back(std::move(sound));
    }
    return FormatSoundSet(set);
}

TSetParse WindowSet(const TSetDocument& document, const TPlaylist& playlist, const TConversionSettings& settings) {
    return ParseSoundSet(FormatWindowSet(document, playlist, settings), document.Path);
}

std::vector<TSetProblem> WindowSetMistakes(const TSetDocument& document, const TPlaylist& playlist,
                                           const TConversionSettings& settings) {
    const TSetParse parse = WindowSet(document, playlist, settings);
    // Only a set that was read without problems is planned; otherwise the reader's problems are
    // the whole answer.
    if (!parse.Problems.empty()) return parse.Problems;
    std::vector<TSetProblem> mistakes;
    for (const TSetProblem& problem : PlanSoundSet(parse.Set).Problems)
        if (problem.Kind == TSetProblemKind::Malformed) mistakes.push_back(problem);
    return mistakes;
}

std::vector<TSetProblem> NewSetMistakes(const std::vector<TSetProblem>& before, const std::vector<TSetProblem>& after) {
    std::vector<TSetProblem> fresh;
    for (const TSetProblem& problem : after) {
        // One old problem covers every equal new one, so a second mistake with the same key and
        // text does not count as new.
        const bool known = std::any_of(before.begin(), before.end(), [&](const TSetProblem& old) {
            return old.Key == problem.Key && old.Text == problem.Text;
        });
        if (!known) fresh.push_back(problem);
    }
    return fresh;
}

TOpenedSet OpenedSet(const std::string& path, const TSoundSet& set, const TConversionSettings& settings) {
    TOpenedSet opened;
    opened.Document.Path = path;
    opened.Document.Head = set;
    // From here on the playlist holds the sounds and the window's settings hold the defaults, so
    // Head must not carry a second copy.
    opened.Document.Head.Sounds.clear();
    opened.Document.Head.Defaults = {};
    for (const TSetSound& sound : set.Sounds) {
        // The map grows by one with each new entry Id, so its size before the insertion is this
        // sound's position in the set: 0, 1, 2.
        const int index = static_cast<int>(opened.Document.SoundOfEntry.size());
        const std::string full = Utf8FromPath(std::filesystem::absolute(PathFromUtf8(sound.SourcePath)).lexically_normal());
        const TPlaylistEntry& entry = AppendPlaylistEntry(opened.Playlist, FileNamePart(full), full);
        opened.Document.SoundOfEntry[entry.Id] = index;
        if (!sound.Name.empty() || sound.Options != TSoundOptions{})
            opened.Document.Own[entry.Id] = TSetEntryOwn{sound.Name, sound.Options};
    }
    // Formatted from the window's form, not copied from the file, so comments or layout in the
    // file do not make a freshly opened set differ from its saved text.
    opened.Document.SavedText =
        FormatWindowSet(opened.Document, opened.Playlist, SettingsWithDefaults(settings, set));
    return opened;
}
