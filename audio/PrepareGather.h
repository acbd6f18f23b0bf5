#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/Prepare.h"
#include "audio/PrepareSteps.h"
#include "audio/ScratchSource.h"

// The sound as the steps after the rate change take it, and what the DC
// removal needs of the source.
struct TGathered {
    TScratchSource Samples; // interleaved floats at the final rate and channels
    std::uint64_t Count = 0; // samples in it
    std::uint16_t Channels = 0;
    std::uint32_t Rate = 0;
    std::uint32_t SourceRate = 0;
    std::uint64_t SourceFrames = 0;
    std::vector<double> Sums; // of each channel before resampling, with the DC removal
    std::uint64_t Infinite = 0; // samples read as infinities, clipped to full scale
    std::uint64_t Frames() const { return Channels ? Count / Channels : 0; }
};

// Reads the file block by block: each block made finite and mixed down, then
// kept as it is or fed to the resampler, whose output is kept. Only a block
// and the resampler's state are in memory; the sound goes to out.Samples.
// Tells steps of every block: its first two units.
std::optional<TPrepareFailure> Gather(TSoundFileBlockReader& reader, const std::string& path,
                                      const TPrepareOptions& options, TGathered& out, TPrepareSteps& steps);
