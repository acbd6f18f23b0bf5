#pragma once
#include <string>
#include <vector>

#include "core/ConversionJob.h"
#include "core/ConversionSettings.h"

// The files a run with these settings writes for one source, as the window
// would name them: the binary first, then the listing and the preview where
// they are due, and why the source cannot be converted (a missing source).
struct TOutputPlan {
    std::vector<std::string> Outputs;
    std::vector<std::string> Messages;
    // Set when the run must not even try the source: a pipe or device with no
    // --output-dir, whose outputs would land beside it (in /dev for /dev/stdin).
    std::string Refusal;
    TConversionJob Job; // as the run makes it
};

TOutputPlan PlanOutputs(const TConversionSettings& settings, const std::string& sourcePath);

// Checks the run's plans against one another before anything is written: a
// source whose output would replace a source of the run gets its Refusal
// (and the same message); returns one warning line for each pair of sources
// that write outputs of the same names (the later one's stay).
std::vector<std::string> CheckRunPlans(std::vector<TOutputPlan>& plans, const std::vector<std::string>& sources);
