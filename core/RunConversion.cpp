#include "core/RunConversion.h"

#include <thread>

#include "base/OutputFile.h"
#include "base/Processors.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"
#include "core/ParallelBatch.h"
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

TConversionRun::TConversionRun(const TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host)
    : Settings(settings), Playlist(playlist), Host(host) {}

bool TConversionRun::Begin() {
    Format = Settings.Format;
    if (Playlist.Entries.empty()) {
        Host.ShowMessage(kEmptyPlaylistMessage);
        return false;
    }
    Resolution = Settings.Resolution;
    Mode = Settings.Mode;
    Walk.emplace(Playlist);
    const TRunJobs run = CheckedEntryJobs(Settings, Playlist);
    std::vector<std::string> outputs; // whose stale temporaries go first
    for (const TConversionJob& job : run.Jobs)
        for (const TPlannedOutput& output : job.Outputs) outputs.push_back(output.Path);
    Sources.emplace(run.Sources);
    for (auto& [index, problem] : CArrayNameProblems(run.Jobs)) RefusedHeaders.emplace(run.EntryIds[index], problem);
    RemoveStaleTemporaries(outputs);
    return true;
}

TConversionJob TConversionRun::PlanEntry(const TPlaylistEntry& entry) const {
    // Names follow the settings as they are now; the format is the run's.
    TConversionSettings now = Settings;
    now.Format = Format;
    TConversionJob job = PlanEntryJob(now, entry);
    // An ADPCM run codes every file as it began, whatever the window shows since.
    if (Format == TOutputFormat::Adpcm) {
        job.Resolution = BitsOf(Resolution);
        job.Mode = Mode;
    }
    return job;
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
    const bool adpcm = Format == TOutputFormat::Adpcm;
    Host.SelectEntry(entry);

    TPreparedEntry prepared;
    prepared.Entry = entry;
    prepared.Job = PlanEntry(entry);
    prepared.Job.Progress = [this](int percent) { Host.SetProgress(percent); };
    // The window converts one file at a time: its search may use every core.
    prepared.Job.SearchThreads = ThreadsEach(UsableProcessors(), 1, 1);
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
    if (!adpcm && !prepared.Binary->Create(prepared.Job.BinaryPath())) {
        Host.ShowMessage(CantCreateMessage(prepared.Job.BinaryPath()));
        return std::nullopt;
    }
    Host.ShowDescription(prepared.Source.Description);
    Host.MarkEntrySelected(entry);
    Host.ProcessPendingMessages();
    if (adpcm && !prepared.Binary->Create(prepared.Job.BinaryPath())) {
        prepared.Source.Reader.reset();
        Host.ShowMessage(CantCreateMessage(prepared.Job.BinaryPath()));
        Ended = true;
        return std::nullopt;
    }
    // The PCM run codes at the resolution as it stands once the window has
    // had its turn; the names were made before. At 9 bits no listing.
    if (!adpcm) prepared.Job.Resolution = BitsOf(Settings.Resolution);
    if (!adpcm && prepared.Job.Resolution == 9)
        std::erase_if(prepared.Job.Outputs, [](const TPlannedOutput& output) {
            return output.Kind == TOutputKind::Listing || output.Kind == TOutputKind::CArray;
        });
    return prepared;
}

bool TConversionRun::Finish(const TConversionResult& result) {
    for (const TFailure& failure : result.Failures) Host.ShowMessage(failure.Text);
    if (result.Cancelled) Ended = true;
    return !Ended;
}

void RunConversion(const TConversionSettings& settings, TPlaylist& playlist, TConversionHost& host) {
    TConversionRun run(settings, playlist, host);
    while (std::optional<TPreparedEntry> entry = run.Next()) {
        const TConversionResult result = ConvertOpenedSource(entry->Job, entry->Source, *entry->Binary);
        if (!run.Finish(result)) break;
    }
}
