/*
 * Plans the jobs of the checked playlist entries and words the output clashes among them. The
 * lists in TRunJobs grow together, so one index picks the entry id, source and job of the same
 * row.
 */
#include "core/RunChecks.h"

#include "core/OutputNaming.h"

TRunJobs CheckedEntryJobs(const TConversionSettings& settings, const TPlaylist& playlist) {
    const int format = settings.OutputFormat;
    const int resolution = ResolutionValue(settings.Resolution);
    // The mode names the ADPCM outputs only; the PCM run codes in none.
    const TCodingMode mode = format == kFormatAdpcm ? CodingModeOf(settings.Mode) : TCodingMode::Normal;
    TRunJobs run;
    for (const TPlaylistEntry& entry : playlist.Entries) {
        if (!entry.Checked) continue;
        run.EntryIds.push_back(entry.Id);
        run.Sources.push_back(entry.SourcePath);
        run.Jobs.push_back(MakeJob(settings, entry, format, resolution, mode));
    }
    return run;
}

std::vector<std::string> SharedOutputLines(const TRunJobs& run) {
    std::vector<std::string> lines;
    // Earlier and Later are indices into run.Jobs, used here on run.Sources; no clashes give an
    // empty list.
    for (const TSharedOutputs& shared : FindSharedOutputs(run.Jobs))
        lines.push_back("\"" + run.Sources[shared.Earlier] + "\" and \"" + run.Sources[shared.Later] + "\" (\"" +
                        shared.Output + "\", ...)");
    return lines;
}
