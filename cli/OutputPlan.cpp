/*
 * Plans the outputs of each source and collects the reasons it cannot be converted, first for the
 * source alone, then across the run. PlanOutputs stops at the first problem it meets; some
 * problems set only a message, others a Refusal as well. CheckRunPlans then compares the finished
 * plans, so it needs them in the same order as the sources.
 */
#include "cli/OutputPlan.h"

#include <filesystem>

#include "audio/SourceReader.h"
#include "base/OutputFile.h"
#include "base/Paths.h"
#include "core/messages/Messages.h"
#include "core/run/OutputClashes.h"
#include "core/conversion/OutputNaming.h"

TOutputPlan PlanOutputs(const TConversionSettings& settings, const std::string& sourcePath) {
    TOutputPlan plan;
    plan.Job = PlanJob(settings, sourcePath);
    const TConversionJob& job = plan.Job;
    // With an error code passed in, a file query that fails answers false instead of throwing.
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(sourcePath);
    if (std::filesystem::is_directory(path, ec)) {
        plan.Refusal = FolderSourceMessage(sourcePath);
        plan.Messages.push_back(plan.Refusal);
    } else if (!CanOpenSource(sourcePath)) {
        plan.Messages.push_back(CantFindMessage(sourcePath));
    } else if (settings.FollowSourceFolder && std::filesystem::exists(path, ec) &&
               !std::filesystem::is_regular_file(path, ec)) {
        plan.Refusal = NotAFolderSourceMessage(sourcePath);
        plan.Messages.push_back(plan.Refusal);
    }
    if (!plan.Messages.empty()) return plan;
    if (const std::optional<TFailure> problem = OutputNameProblem(job)) {
        plan.Messages.push_back(problem->Text);
        return plan;
    }
    // One output that cannot be created is enough to report, so the first ends the search.
    for (const TPlannedOutput& output : job.Outputs)
        if (!CanCreateOutputNow(output.Path)) {
            plan.Messages.push_back(CantCreateMessage(output.Path));
            break;
        }
    return plan;
}

std::vector<std::string> CheckRunPlans(std::vector<TOutputPlan>& plans, const std::vector<std::string>& sources) {
    const TRunSources runSources(sources);
    std::vector<TConversionJob> jobs;
    for (TOutputPlan& plan : plans) {
        // Refused plans go in too: the indices found in jobs below are used directly on plans and
        // sources.
        jobs.push_back(plan.Job);
        if (!plan.Refusal.empty()) continue;
        if (const std::optional<TFailure> problem = runSources.OverwriteProblem(plan.Job)) {
            plan.Refusal = problem->Text;
            // Placed in front, so the refusal is read before anything PlanOutputs reported.
            plan.Messages.insert(plan.Messages.begin(), plan.Refusal);
        }
    }
    for (auto& [index, problem] : CArrayNameProblems(jobs)) {
        TOutputPlan& plan = plans[index];
        // The first refusal stands; a later problem neither replaces it nor adds a message.
        if (!plan.Refusal.empty()) continue;
        plan.Refusal = problem.Text;
        plan.Messages.insert(plan.Messages.begin(), plan.Refusal);
    }
    std::vector<std::string> warnings;
    // A refused source writes nothing that could clash, so a pair with one gets no warning.
    for (const TSharedOutputs& shared : FindSharedOutputs(jobs))
        if (plans[shared.Earlier].Refusal.empty() && plans[shared.Later].Refusal.empty())
            warnings.push_back("zovirava-cli convert: " +
                               SharedOutputsWarning(sources[shared.Earlier], sources[shared.Later], shared.Output));
    return warnings;
}
