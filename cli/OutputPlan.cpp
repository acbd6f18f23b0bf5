#include "cli/OutputPlan.h"

#include <filesystem>

#include "audio/SourceReader.h"
#include "base/OutputFile.h"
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
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(sourcePath);
    if (std::filesystem::is_directory(path, ec)) {
        plan.Refusal = EscapeControls(sourcePath);
        plan.Refusal.insert(plan.Refusal.begin(), '"');
        plan.Refusal += "\" is a folder, not a sound file.";
        plan.Messages.push_back(plan.Refusal);
    } else if (!CanOpenSource(sourcePath)) {
        plan.Messages.push_back(EscapeControls(CantFindMessage(sourcePath)));
    } else if (settings.FollowSourceFolder && std::filesystem::exists(path, ec) &&
               !std::filesystem::is_regular_file(path, ec)) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely on "literal" + string.
        plan.Refusal = EscapeControls(sourcePath);
        plan.Refusal.insert(plan.Refusal.begin(), '"');
        plan.Refusal += "\" is a pipe or device, not a file to put outputs beside: give --output-dir.";
        plan.Messages.push_back(plan.Refusal);
    }
    plan.Outputs.push_back(job.BinaryPath);
    if (job.WriteListing) plan.Outputs.push_back(job.ListingPath);
    if (job.WriteCArray) plan.Outputs.push_back(job.CArrayPath);
    if (job.WritePreview) plan.Outputs.push_back(job.PreviewPath);
    if (!plan.Messages.empty()) return plan;
    if (const std::optional<TFailure> problem = OutputNameProblem(job)) {
        plan.Messages.push_back(problem->Text);
        return plan;
    }
    for (const std::string& output : plan.Outputs)
        if (!CanCreateOutput(output)) {
            plan.Messages.push_back(EscapeControls(CantCreateMessage(output)));
            break;
        }
    return plan;
}
