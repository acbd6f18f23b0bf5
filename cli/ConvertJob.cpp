/*
 * Runs one planned conversion and turns its result into terminal lines, kept in a TJobResult and
 * not printed, so that the caller decides when they appear. Text that may hold file names passes
 * through EscapeControls first.
 */
#include "cli/ConvertJob.h"

#include <new>

#include "core/ConvertFile.h"
#include "core/Messages.h"
#include "core/SignalStats.h"
#include "core/SourceSamples.h"

TJobResult ConvertOneFile(TConversionJob job, const TJobOptions& options, const TProgressFn& progress) {
    const std::string sourcePath = job.SourcePath;
    // Only an ADPCM output is measured; this flag also decides below whether a quality line is
    // made.
    job.MeasureError = options.Report && job.Format == TOutputFormat::Adpcm;

    job.Progress = progress;
    job.Cancel = options.Cancel;
    job.SearchThreads = options.SearchThreads;
    TConversionResult result;
    try {
        result = ConvertFile(job);
    } catch (const std::bad_alloc&) {
        // Anything the file made is gone with the stack; the next file goes on.
        result = TConversionResult{};
        // The result was reset first, so nothing half filled is reported beside this failure.
        result.Failures.push_back(MakeFailure(TFailureKind::OutOfMemory, sourcePath));
    }

    TJobResult lines;
    lines.Cancelled = result.Cancelled;
    lines.Failed = result.Failed();
    for (const TFailure& failure : result.Failures)
        lines.ErrorLines.push_back(EscapeControls(FailureLine(failure, sourcePath)));
    for (const std::string& warning : result.Warnings)
        lines.ErrorLines.push_back("warning: " + EscapeControls(warning));
    // Reported only when the binary output exists.
    if (!result.NotWritten.empty() && result.Output(TOutputKind::Binary))
        lines.ErrorLines.push_back(EscapeControls(NotWrittenLine(sourcePath, result.NotWritten)));
    if (options.ListWritten)
        for (const TWrittenOutput& output : result.Written) lines.OutputLines.push_back(EscapeControls(output.Path));
    // Building the report can run out of memory too, outside the first try. The file then counts
    // as failed although its conversion succeeded.
    if (job.MeasureError && result.Stats && !result.Failed() && !result.Cancelled) try {
            const TSignalStats stats = *result.Stats;
            lines.OutputLines.push_back(EscapeControls(sourcePath) + ": resolution " + std::to_string(job.Resolution) +
                                        ", " + ModeWord(job.Mode) + " mode: " + FormatSignalStats(stats) +
                                        (result.Quality ? "; " + FormatQualityFigures(*result.Quality) : ""));
        } catch (const std::bad_alloc&) {
            lines.ErrorLines.push_back(EscapeControls(OutOfMemoryMessage(sourcePath)));
            lines.Failed = true;
        }
    return lines;
}
