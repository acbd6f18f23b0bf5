/*
 * Brings a sound set up to date: it finds the sounds whose recorded build no longer matches,
 * converts those in parallel, and builds the bank when none failed. FindSetWork must run first on
 * the same plan, because BuildSoundSet uses its fingerprints and its list of due indices. The
 * build record links one build to the next and is saved after each sound that finishes.
 */
#include "core/SetBuild.h"

#include <algorithm>
#include <filesystem>
#include <thread>

#include "base/OutputFile.h"
#include "base/Paths.h"
#include "base/Processors.h"
#include "core/BuildRecord.h"
#include "core/Messages.h"
#include "core/ParallelBatch.h"
#include "core/SetConversion.h"
#include "core/SourceSamples.h"

namespace {

// Empty when the folder is there or was made; else the message.
std::string MakeFolder(const std::string& folder) {
    // An empty folder means there is nothing to create. A folder that already exists is no error
    // for create_directories either.
    if (folder.empty()) return {};
    std::error_code error;
    std::filesystem::create_directories(PathFromUtf8(folder), error);
    return error ? EscapeControls(CantCreateMessage(folder)) : std::string{};
}

// A null flag means the build can't be cancelled.
bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

} // namespace

TSetWork FindSetWork(const TSetPlan& plan) {
    const TBuildRecord record = ReadBuildRecord(plan.RecordPath);
    TSetWork work;
    for (std::size_t i = 0; i < plan.Sounds.size(); ++i) {
        const TSoundPlan& sound = plan.Sounds[i];
        // Fingerprints gets an entry for every sound, due or not, so it is indexed by plan
        // position, while Due holds only the positions to convert.
        work.Fingerprints.push_back(SoundFingerprint(sound.Job, sound.Settings));
        if (!IsUpToDate(record, sound.Name, work.Fingerprints[i], sound.Job.Outputs)) work.Due.push_back(i);
    }
    work.UpToDate = plan.Sounds.size() - work.Due.size();
    return work;
}

TSetBuildOutcome BuildSoundSet(const TSoundSet& set, const TSetPlan& plan, const TSetWork& work, unsigned workers,
                               const std::atomic<bool>* cancel, const TSetBuildHooks& hooks) {
    TSetBuildOutcome outcome;
    outcome.UpToDate = work.UpToDate;
    for (const std::string& folder :
         {set.OutputDirPath, set.BankPath.empty() ? std::string{} : FolderPart(set.BankPath)})
        if (std::string problem = MakeFolder(folder); !problem.empty()) {
            // Without its folders the build ends here, before any sound is converted or the record
            // is read.
            outcome.Problems.push_back(std::move(problem));
            return outcome;
        }

    // Sounds no longer in the set leave the record.
    TBuildRecord record = ReadBuildRecord(plan.RecordPath);
    for (auto it = record.Sounds.begin(); it != record.Sounds.end();) {
        const bool kept = std::any_of(plan.Sounds.begin(), plan.Sounds.end(),
                                      [&](const TSoundPlan& sound) { return sound.Name == it->first; });
        // erase returns the iterator after the removed element, which is why the loop header has
        // no step of its own.
        it = kept ? std::next(it) : record.Sounds.erase(it);
    }

    // Zero workers asks for as many as there are usable processors.
    if (workers == 0) workers = UsableProcessors();
    const std::vector<std::size_t>& due = work.Due;
    // Results are indexed by place in the due list, not by plan position: with due sounds 2 and 5,
    // slot 1 belongs to sound 5, found through due[k].
    std::vector<TConversionResult> results(due.size());
    // The elements are char because std::vector<bool> packs its values into shared words, and
    // workers setting neighbouring flags would then race.
    std::vector<char> started(due.size(), 0); // each slot written by one worker, read after it
    const unsigned threadsEach = ThreadsEach(UsableProcessors(), workers, due.size());
    RunParallelBatch(
        due.size(), workers, std::vector<std::vector<std::size_t>>(due.size()),
        [&](std::size_t k) {
            // The test comes before the flag is set, so a sound skipped here is also passed over
            // when results are collected. One already converting gets the same flag through
            // ConvertSoundJob.
            if (Cancelled(cancel)) return;
            started[k] = 1;
            const TSoundPlan& sound = plan.Sounds[due[k]];
            // OnStart, OnPercent and OnFinish are called from the conversion step, so with several
            // workers their calls may overlap.
            if (hooks.OnStart) hooks.OnStart(due[k], sound.Job.SourcePath);
            TConversionJob job = sound.Job;
            job.SearchThreads = threadsEach;
            job.MeasureError = job.Format == TOutputFormat::Adpcm;
            results[k] = ConvertSoundJob(job, cancel, [&hooks, &due, k](int percent) {
                if (hooks.OnPercent) hooks.OnPercent(due[k], percent);
            });
            if (hooks.OnFinish) hooks.OnFinish(due[k]);
        },
        [&](std::size_t k) {
            // A sound that was skipped or cancelled keeps its earlier record entry and enters none
            // of the counts. What follows changes the record and the outcome without a lock, so it
            // depends on these calls not overlapping.
            if (!started[k] || results[k].Cancelled) return;
            const TSoundPlan& sound = plan.Sounds[due[k]];
            const TConversionResult& result = results[k];
            std::vector<std::string> errors;
            for (const TFailure& failure : result.Failures)
                errors.push_back(EscapeControls(FailureLine(failure, sound.Job.SourcePath)));
            if (!result.NotWritten.empty() && result.Output(TOutputKind::Binary))
                errors.push_back(EscapeControls(NotWrittenLine(sound.Job.SourcePath, result.NotWritten)));
            // The record learns of a sound only once all its outputs are in place.
            auto now = errors.empty() ? RecordOutputs(work.Fingerprints[due[k]], sound.Job.Outputs) : std::nullopt;
            if (now && result.Quality)
                now->Quality = TRecordedQuality{result.Quality->Whole.SignalToNoiseDb,
                                                result.Quality->WorstSegmentSnrDb, result.Quality->AWeightedSnrDb};
            if (now)
                record.Sounds[sound.Name] = *now;
            else
                record.Sounds.erase(sound.Name);
            // Saving after each sound keeps the finished ones on record if the build stops early.
            // A failed save counts the sound as failed, which also holds back the bank.
            if (!WriteBuildRecord(plan.RecordPath, record))
                errors.push_back(EscapeControls(CantCreateMessage(plan.RecordPath)));
            if (errors.empty())
                ++outcome.Converted;
            else
                ++outcome.Failed;
            for (const TWrittenOutput& output : result.Written) outcome.Written.push_back(EscapeControls(output.Path));
            if (hooks.OnSoundDone) hooks.OnSoundDone(due[k], errors);
            // Frees the result as soon as it has been used, rather than at the end of the batch.
            results[k] = TConversionResult{};
        });
    // Sounds finished before the cancellation stay counted and recorded, but the quality list
    // stays empty and no bank is built.
    if (Cancelled(cancel)) {
        outcome.Cancelled = true;
        return outcome;
    }
    // One slot per sound in plan order. Sounds that were up to date contribute the figures stored
    // by an earlier build; those without any get an empty slot.
    for (const TSoundPlan& sound : plan.Sounds) {
        const auto it = record.Sounds.find(sound.Name);
        outcome.Quality.push_back(it == record.Sounds.end() ? std::nullopt : it->second.Quality);
    }
    // The bank is built even when no sound was due, since BuildBank itself leaves unchanged files
    // alone. BankBuilt says only that it ran; its failures are listed separately.
    if (outcome.Failed == 0) {
        outcome.Bank = BuildBank(set, plan);
        outcome.BankBuilt = true;
        for (const std::string& path : outcome.Bank.Written) outcome.Written.push_back(EscapeControls(path));
    }
    return outcome;
}

// Reuses the ordinary formatters by filling just the fields needed. The statistics text is cut at
// its first comma to keep the leading figure; without a comma, find gives npos and the whole text
// stays.
std::string SoundQualityLine(const std::string& name, const TRecordedQuality& quality) {
    TQualityFigures figures;
    figures.WorstSegmentSnrDb = quality.WorstSegmentSnrDb;
    figures.AWeightedSnrDb = quality.AWeightedSnrDb;
    TSignalStats whole;
    whole.SignalToNoiseDb = quality.SnrDb;
    const std::string snr = FormatSignalStats(whole);
    return name + ": " + snr.substr(0, snr.find(',')) + ", " + FormatQualityFigures(figures);
}

std::string SetBuildSummary(const TSoundSet& set, const TSetBuildOutcome& outcome) {
    const bool built = outcome.BankBuilt && outcome.Bank.Failures.empty();
    std::string line =
        SetBuildSummaryText(outcome.Converted, outcome.UpToDate, outcome.Failed,
                            built ? std::optional<std::uint64_t>(outcome.Bank.Total) : std::nullopt, set.Budget);
    const TBankGeometry& banks = outcome.Bank.Geometry;
    // The count is tested before back(), which needs at least one bank. The last figure is the
    // room left in the final bank: 12000 bytes used of 16384 leave 4384.
    if (built && banks.Size && banks.Count)
        line += " (" + BanksUseText(banks.Count, banks.Size, banks.Size - outcome.Bank.BankUse.back()) + ")";
    return line;
}
