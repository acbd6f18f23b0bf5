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
                                       CodingModeOf(settings.Mode));
    TOutputPlan plan;
    if (!CanOpenSource(sourcePath)) plan.Messages.push_back(EscapeControls(CantFindMessage(sourcePath)));
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(sourcePath);
    if (settings.FollowSourceFolder && std::filesystem::exists(path, ec) &&
        !std::filesystem::is_regular_file(path, ec)) {
        plan.Refusal = NotAFolderSourceMessage(EscapeControls(sourcePath));
        plan.Messages.push_back(plan.Refusal);
    }
    for (const TPlannedOutput& output : JobOutputs(job)) plan.Outputs.push_back(output.Path);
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
