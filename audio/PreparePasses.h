#pragma once
#include <cstdint>
#include <optional>

#include "audio/PrepareGather.h"
#include "audio/PrepareSteps.h"

// The steps after the gathering, each a pass over the gathered sound a block
// at a time, so that memory stays flat in its length. Each tells steps of
// every block, so that it can be stopped there.

// Takes each channel's mean off, written back in place; false when the
// resampler fails. Without a rate change the mean is subtracted as it is;
// with one, after the rate change: the resampler is linear, so resampling
// x - m gives what resampling x gives, less m times what resampling a
// constant 1 gives. That response is 1 except near the start and the end,
// where the filter reaches past the sound; subtracting m alone would leave
// steps there that removing the mean before resampling never makes.
bool RemoveDc(TGathered& sound, TPrepareSteps& steps);

// The factor of the gain, or of the normalisation (which reads the peak);
// nothing when the level stays.
std::optional<double> LevelFactor(TGathered& sound, const TPrepareOptions& options, TPrepareSteps& steps);

// The frames [First, End) the trim keeps: from the first to the last frame
// with a channel at or above the level, on the final level.
struct TKeptFrames {
    std::uint64_t First = 0;
    std::uint64_t End = 0;
};
TKeptFrames AudibleFrames(TGathered& sound, std::optional<double> factor, double thresholdDbfs,
                          TPrepareSteps& steps);

// Writes the kept frames on the final level as the canonical 16-bit wave
// into out; the number of samples that saturated.
std::uint64_t WritePreparedWave(TGathered& sound, std::optional<double> factor, TKeptFrames kept, int keptBits,
                                bool dither, TScratchSource& out, TPrepareSteps& steps);
