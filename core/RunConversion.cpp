#include "core/RunConversion.h"

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"
#include "core/RunChecks.h"

TPlaylistWalk::TPlaylistWalk(const TPlaylist& playlist) {
    // The user may reorder the rows, so the order is kept, not derived from ids.
    for (const TPlaylistEntry& entry : playlist.Entries) Order.push_back(entry.Id);
}

const TPlaylistEntry* TPlaylistWalk::Next(const TPlaylist& playlist) {
    while (Position < Order.size()) {
        const int at = FindPlaylistEntry(playlist, Order[Position++]);
        if (at < 0) continue; // removed meanwhile
        const TPlaylistEntry& entry = playlist.Entries[static_cast<std::size_t>(at)];
        if (entry.Checked) return &entry;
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
    const TRunJobs run = CheckedEntryJobs(Settings, Playlist);
    std::vector<std::string> outputs; // whose stale temporaries go first
    for (const TConversionJob& job : run.Jobs)
        for (const TPlannedOutput& output : JobOutputs(job)) outputs.push_back(output.Path);
    Sources.emplace(run.Sources);
    for (auto& [index, problem] : CArrayNameProblems(run.Jobs)) RefusedHeaders.emplace(run.EntryIds[index], problem);
    RemoveStaleTemporaries(outputs);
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
    if (const std::optional<TFailure> clash = Sources->OverwriteProblem(prepared.Job)) {
        // Checked before the source is opened or anything created: a failure
        // like any other, so the ADPCM run ends here.
        Host.ShowMessage(clash->Text);
        if (adpcm) Ended = true;
        return std::nullopt;
    }
    if (const auto refused = RefusedHeaders.find(entry.Id); refused != RefusedHeaders.end()) {
        // A program including the run's headers together would get one name twice.
        Host.ShowMessage(refused->second.Text);
        if (adpcm) Ended = true;
        return std::nullopt;
    }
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
    // describes it, and says so; the ADPCM run creates its stream after that
    // and ends there.
    if (!adpcm && !prepared.Binary->Create(prepared.Job.BinaryPath)) {
        Host.ShowMessage(CantCreateMessage(prepared.Job.BinaryPath));
        return std::nullopt;
    }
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
