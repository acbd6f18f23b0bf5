#include "core/SetHooks.h"

#include "core/SetBank.h"

namespace {

// Make's spelling of a path: a space or '#' behind a backslash, '$' doubled;
// Ninja reads the same. Windows' backslashes go as forward slashes, which
// both take and which cannot be read as escapes.
std::string DepPath(const std::string& path) {
    std::string text;
    for (char c : path) {
        if (c == '\\') c = '/';
        if (c == ' ' || c == '#') text += '\\';
        if (c == '$') text += '$';
        text += c;
    }
    return text;
}

} // namespace

std::vector<std::string> SetOutputs(const TSoundSet& set, const TSetPlan& plan) {
    std::vector<std::string> outputs;
    for (const TSoundPlan& sound : plan.Sounds)
        for (const TPlannedOutput& output : sound.Job.Outputs) outputs.push_back(output.Path);
    if (!set.BankPath.empty()) {
        outputs.push_back(set.BankPath);
        // The number of banks is known before the build only when capped.
        if (set.BankSize && set.BankFileEach && set.BankCount)
            for (std::size_t b = 0; b < *set.BankCount; ++b) outputs.push_back(EachBankPath(set.BankPath, b));
        outputs.push_back(plan.HeaderPath);
        outputs.push_back(plan.IncludePath);
    }
    return outputs;
}

std::vector<std::string> SetInputs(const TSoundSet& set, const TSetPlan& plan, const std::string& toolPath) {
    std::vector<std::string> inputs{set.Path};
    for (const TSoundPlan& sound : plan.Sounds) inputs.push_back(sound.Job.SourcePath);
    if (!toolPath.empty()) inputs.push_back(toolPath);
    return inputs;
}

std::string FormatDepfile(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs) {
    std::string text;
    for (std::size_t i = 0; i < outputs.size(); ++i) text += (i ? " \\\n  " : "") + DepPath(outputs[i]);
    text += ":";
    for (const std::string& input : inputs) text += " \\\n  " + DepPath(input);
    return text + "\n";
}
