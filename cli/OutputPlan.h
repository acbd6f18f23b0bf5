#pragma once
#include <string>
#include <vector>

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
};

TOutputPlan PlanOutputs(const TConversionSettings& settings, const std::string& sourcePath);
