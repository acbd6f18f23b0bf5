#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "core/ConversionJob.h"
#include "core/ConversionSettings.h"

// The one place where a set's sound meets the conversion: the job convert
// makes for a source and its settings, the files it writes, and its run.
// Sets convert exactly as convert does because they go through the same calls.

TConversionJob SoundJob(const TConversionSettings& settings, const std::string& sourcePath);

// The job's outputs: the binary first, then the listing, the C header and the
// preview where they are due.
std::vector<std::string> SoundJobOutputs(const TConversionJob& job);

TConversionResult ConvertSoundJob(TConversionJob job, const std::atomic<bool>* cancel, const TPercentFn& progress);
