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
                   LookAheadDepthOf(settings.Mode));
}

std::vector<std::string> SoundJobOutputs(const TConversionJob& job) {
    std::vector<std::string> outputs{job.BinaryPath};
    if (job.WriteListing) outputs.push_back(job.ListingPath);
    if (job.WriteCArray) outputs.push_back(job.CArrayPath);
    if (job.WritePreview) outputs.push_back(job.PreviewPath);
    return outputs;
}

TConversionResult ConvertSoundJob(TConversionJob job, const std::atomic<bool>* cancel, const TPercentFn& progress) {
    job.Cancel = cancel;
    job.Progress = progress;
    try {
        return ConvertFile(job);
    } catch (const std::bad_alloc&) {
        TConversionResult result;
        result.Failures.push_back(MakeFailure(TFailureKind::OutOfMemory, job.SourcePath));
        return result;
    }
}
