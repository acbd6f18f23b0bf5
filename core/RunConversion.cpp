#include "core/RunConversion.h"

#include "base/Paths.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"

TPlaylistWalk::TPlaylistWalk(const TPlaylist& playlist) : LastId(playlist.NextId > 0 ? playlist.NextId - 1 : 0) {}

const TPlaylistEntry* TPlaylistWalk::Next(const TPlaylist& playlist) {
    // Rows keep the order in which they were added, so Ids grow down the list:
    // the next row is the first one after the current Id, wherever it now sits.
    for (const TPlaylistEntry& entry : playlist.Entries) {
        if (entry.Id <= CurrentId) continue;
        if (entry.Id > LastId) return nullptr; // added during the run
        if (!entry.Checked) continue;
        CurrentId = entry.Id;
        return &entry;
    }
    return nullptr;
}

TConversionRun::TConversionRun(TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host)
    : Settings(settings), Playlist(playlist), Host(host) {}

bool TConversionRun::Begin() {
    Format = Settings.OutputFormat;
    if (Format != kFormatPcm && Format != kFormatAdpcm) return false;
    if (Playlist.Entries.empty()) {
        Host.ShowMessage(kEmptyPlaylistMessage);
        return false;
    }
    if (Format == kFormatAdpcm) {
        // The resolution text only ever holds "8" or "9"; convert nothing otherwise.
        Resolution = ResolutionValue(Settings.Resolution);
        if (Resolution != 8 && Resolution != 9) return false;
        Mode = CodingModeOf(Settings.Mode);
    }
    Settings.DestinationFolder = WithTrailingSeparator(Settings.DestinationFolder);
    Walk.emplace(Playlist);
    return true;
}

std::optional<TPreparedEntry> TConversionRun::Next() {
    if (!Started) {
        Started = true;
        if (!Begin()) Ended = true;
    }
    while (!Ended) {
        const TPlaylistEntry* next = Walk->Next(Playlist);
        if (!next) break;
        // A copy: the host may change the list while we work on this entry.
        const TPlaylistEntry entry = *next;
        if (std::optional<TPreparedEntry> prepared = Prepare(entry)) return prepared;
    }
    Ended = true;
    return std::nullopt;
}

std::optional<TPreparedEntry> TConversionRun::Prepare(const TPlaylistEntry& entry) {
    const bool adpcm = Format == kFormatAdpcm;
    Host.SelectEntry(entry);
    const int resolution = adpcm ? Resolution : ResolutionValue(Settings.Resolution);

    TPreparedEntry prepared;
    prepared.Entry = entry;
    prepared.Job = MakeJob(Settings, entry, Format, resolution, Mode);
    prepared.Job.Progress = [this](int percent) { Host.SetProgress(percent); };
    std::optional<TOpenedSource> source = OpenJobSource(prepared.Job);
    if (!source) {
        const std::string message = CantFindMessage(entry.SourcePath);
        Host.ShowMessage(message);
        // The ADPCM run reports the reader's failure and its own, and ends.
        if (adpcm) {
            Host.ShowMessage(message);
            Ended = true;
        }
        return std::nullopt;
    }
    prepared.Source = std::move(*source);
    prepared.Binary = std::make_unique<TOutputFile>();
    // The PCM run skips an entry whose output cannot be created, before it
    // describes it; the ADPCM run creates its stream after that and ends there.
    if (!adpcm && !prepared.Binary->Create(prepared.Job.BinaryPath)) return std::nullopt;
    Host.ShowDescription(prepared.Source.Description);
    Host.MarkEntrySelected(entry);
    Host.ProcessPendingMessages();
    if (adpcm && !prepared.Binary->Create(prepared.Job.BinaryPath)) {
        prepared.Source.Reader.reset();
        Host.ShowMessage(CantCreateMessage(prepared.Job.BinaryPath));
        Ended = true;
        return std::nullopt;
    }
    if (!adpcm) {
        // The PCM run takes the resolution as it stands once the window has
        // had its turn; the names were derived before.
        const int now = ResolutionValue(Settings.Resolution);
        if (now != 8 && now != 9) return std::nullopt; // the window offers no other value
        prepared.Job.Resolution = now;
        prepared.Job.WriteListing = Settings.ListingEnabled && now == 8;
    }
    return prepared;
}

bool TConversionRun::Finish(const TConversionResult& result) {
    for (const TFailure& failure : result.Failures) Host.ShowMessage(failure.Text);
    if (result.Cancelled) Ended = true;
    return !Ended;
}

void RunConversion(TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host) {
    TConversionRun run(settings, playlist, host);
    while (std::optional<TPreparedEntry> entry = run.Next()) {
        const TConversionResult result = ConvertOpenedSource(entry->Job, entry->Source, *entry->Binary);
        if (!run.Finish(result)) break;
    }
}
