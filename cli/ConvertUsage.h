#pragma once
#include <optional>
#include <string>

#include "cli/ConvertCommand.h"

// Options that ask for an output the other options rule out (a preview or a
// report of PCM, a C header without its listing) are refused as usage
// errors, all alike, rather than left without a word: the reason, or nothing.
std::optional<std::string> ConvertUsageProblem(const TConvertOptions& options);
