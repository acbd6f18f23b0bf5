/*
 * Plans a job for each checked playlist entry and words the pairs of jobs that share an output,
 * without converting anything.
 */
#include "core/run/RunChecks.h"

#include "core/messages/Messages.h"
#include "core/conversion/OutputNaming.h"

TRunJobs CheckedEntryJobs(const TConversionSettings& settings, const TPlaylist& playlist) {
    TRunJobs run;
    for (const TPlaylistEntry& entry : playlist.Entries) {
        if (!entry.Checked) continue;
        // The three lists grow together, so one index means the same entry in each;
        // SharedOutputLines uses job indexes to look up Sources.
        run.EntryIds.push_back(entry.Id);
        run.Sources.push_back(entry.SourcePath);
        run.Jobs.push_back(PlanEntryJob(settings, entry));
    }
    return run;
}

std::vector<std::string> SharedOutputLines(const TRunJobs& run) {
    std::vector<std::string> lines;
    for (const TSharedOutputs& shared : FindSharedOutputs(run.Jobs))
        lines.push_back(SharedOutputsLine(run.Sources[shared.Earlier], run.Sources[shared.Later], shared.Output));
    return lines;
}
