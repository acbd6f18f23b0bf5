#include "cli/OutputPlan.h"

#include "audio/SourceReader.h"
#include "base/Paths.h"
#include "core/Messages.h"
#include "core/OutputNaming.h"

TOutputPlan PlanOutputs(const TConversionSettings& settings, const std::string& sourcePath) {
    TPlaylistEntry entry;
    entry.SourceName = FileNamePart(sourcePath);
    entry.SourcePath = sourcePath;
    const TConversionJob job = MakeJob(settings, entry, settings.OutputFormat, ResolutionValue(settings.Resolution),
                                       LookAheadDepthOf(settings.Mode));
    TOutputPlan plan;
    if (!OpenSourceFile(sourcePath)) plan.Messages.push_back(CantFindMessage(sourcePath));
    plan.Outputs.push_back(job.BinaryPath);
    if (job.WriteListing) plan.Outputs.push_back(job.ListingPath);
    if (job.WriteCArray) plan.Outputs.push_back(job.CArrayPath);
    if (job.WritePreview) plan.Outputs.push_back(job.PreviewPath);
    return plan;
}
