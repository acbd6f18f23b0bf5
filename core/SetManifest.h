#pragma once
#include <string>

#include "core/SetBuild.h"
#include "core/SetPlan.h"
#include "core/SoundSet.h"

// A built set as JSON, for other tools: a "sounds" array (each sound's name,
// source, the source's hash, the options in force under their set-file keys,
// its binary's bytes, its bank, offset within it, start in the image and
// length, and its quality figures) and a "banks" array (each bank's size,
// bytes used and free). A figure that is infinite (no error at all) is null.
std::string FormatSetManifest(const TSoundSet& set, const TSetPlan& plan, const TSetBuildOutcome& outcome);
