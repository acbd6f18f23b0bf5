#pragma once
#include <string>
#include <vector>

#include "core/SetPlan.h"
#include "core/SoundSet.h"

// What a build system needs to know of a set: the files its build writes and
// those they are made from.

// Every file a build may write, sounds' outputs in the set's order then the
// bank and its indexes (not the build record, the tool's own).
std::vector<std::string> SetOutputs(const TSoundSet& set, const TSetPlan& plan);

// The set file, every source, then the tool itself.
std::vector<std::string> SetInputs(const TSoundSet& set, const TSetPlan& plan, const std::string& toolPath);

// A make rule without a recipe: every output depends on every input. Paths
// as given (make matches targets by their spelling), with the characters make
// and Ninja read specially escaped; LF line ends.
std::string FormatDepfile(const std::vector<std::string>& outputs, const std::vector<std::string>& inputs);
