#include "cli/ConvertJob.h"

#include "base/Paths.h"
#include "core/ConvertFile.h"
#include "core/OutputNaming.h"
#include "core/SignalStats.h"
#include "core/SourceSamples.h"

TJobResult ConvertOneFile(const TConversionSettings& settings, const std::string& sourcePath,
                          const TJobOptions& options, const std::function<void(int)>& progress) {
    TPlaylistEntry entry;
    entry.SourceName = FileNamePart(sourcePath);
    entry.SourcePath = sourcePath;
    const bool adpcm = settings.OutputFormat == kFormatAdpcm;
    TConversionJob job = MakeJob(settings, entry, settings.OutputFormat, ResolutionValue(settings.Resolution),
                                 LookAheadDepthOf(settings.Mode));
    job.KeepSamples = options.Report && adpcm;
    job.Progress = progress;
    job.Cancel = options.Cancel;
    const TConversionResult result = ConvertFile(job);

    TJobResult lines;
    lines.Cancelled = result.Cancelled;
    lines.Failed = result.Failed();
    for (const TFailure& failure : result.Failures) lines.ErrorLines.push_back(FailureLine(failure, sourcePath));
    if (options.ListWritten)
        for (const TWrittenOutput& output : result.Written) lines.OutputLines.push_back(output.Path);
    if (job.KeepSamples && !result.Failed() && !result.Cancelled) {
        const TSignalStats stats = CompareSignals(result.WorkSamples, result.PlayedSamples);
        const std::string mode = settings.Mode == kModeFast ? "fast" : settings.Mode == kModeBest ? "best" : "normal";
        lines.OutputLines.push_back(sourcePath + ": resolution " + settings.Resolution + ", " + mode +
                                    " mode: " + FormatSignalStats(stats));
    }
    return lines;
}
