/*
 * Turns one source and its settings into a conversion job, lists the paths that job will write,
 * and runs it on its own copy with a cancel flag and progress callback attached.
 */
#include "core/SetConversion.h"

#include <new>

#include "base/Paths.h"
#include "core/ConvertFile.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"

TConversionJob SoundJob(const TConversionSettings& settings, const std::string& sourcePath) {
    TPlaylistEntry entry;
    entry.SourceName = FileNamePart(sourcePath);
    entry.SourcePath = sourcePath;
    return MakeJob(settings, entry, settings.OutputFormat, ResolutionValue(settings.Resolution),
                   CodingModeOf(settings.Mode));
}

std::vector<std::string> SoundJobOutputs(const TConversionJob& job) {
    std::vector<std::string> outputs;
    for (const TPlannedOutput& output : JobOutputs(job)) outputs.push_back(output.Path);
    return outputs;
}

TConversionResult ConvertSoundJob(TConversionJob job, const std::atomic<bool>* cancel, const TPercentFn& progress) {
    job.Cancel = cancel;
    job.Progress = progress;
    // Only running out of memory becomes a failure of this one sound, named by its source; another
    // exception passes on to the caller.
    try {
        return ConvertFile(job);
    } catch (const std::bad_alloc&) {
        TConversionResult result;
        result.Failures.push_back(MakeFailure(TFailureKind::OutOfMemory, job.SourcePath));
        return result;
    }
}
