#pragma once
#include <atomic>

#include "core/conversion/ConversionJob.h"

// Converts a set's sound from its planned job (PlanJob, as convert plans a
// source), so sets convert exactly as convert does.
TConversionResult ConvertSoundJob(TConversionJob job, const std::atomic<bool>* cancel, const TProgressFn& progress);
