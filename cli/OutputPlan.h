#pragma once
#include <string>
#include <vector>

#include "core/conversion/ConversionJob.h"
#include "core/options/ConversionSettings.h"

// A source's job as planned (its outputs: Job.Outputs, binary first) and
// why it cannot be converted (a missing source, a name refused).
struct TOutputPlan {
    TConversionJob Job;
    std::vector<std::string> Messages;
    // Set when the run must not even try the source: a pipe or device with no
    // --output-dir, whose outputs would land beside it (in /dev for /dev/stdin).
    std::string Refusal;
};

TOutputPlan PlanOutputs(const TConversionSettings& settings, const std::string& sourcePath);

// Checks the run's plans against one another before anything is written: a
// source whose output would replace a source of the run gets its Refusal
// (and the same message); returns one warning line for each pair of sources
// that write outputs of the same names (the later one's stay).
std::vector<std::string> CheckRunPlans(std::vector<TOutputPlan>& plans, const std::vector<std::string>& sources);
