#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/Prepare.h"

// The steps both ways into the preparation share (PrepareSound on a sound in
// memory, PrepareSoundFile on a file read in blocks), once the sound has its
// final rate and channels.

// Frames kept by the trim, as a range of samples, so that nothing is moved.
struct TKeptSamples {
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Count() const { return End - First; }
};

// A float file may hold anything; NaN is taken as silence, infinity as full scale.
void MakeFinite(std::span<float> samples);

// Each channel's sum, in the order RemoveDc adds, for RemoveDc's means.
void AddChannelSums(std::span<const float> samples, std::uint16_t channels, std::vector<double>& sums);
// Subtracts sums[c] / frames from channel c, as RemoveDc does.
void SubtractMeans(std::span<float> samples, std::uint16_t channels, const std::vector<double>& sums,
                   std::uint64_t frames);

// Gain or normalisation in place, then the frames the trim keeps.
std::optional<TPrepareError> LevelAndTrim(std::vector<float>& samples, std::uint16_t channels,
                                          const TPrepareOptions& options, TKeptSamples& kept);

// The canonical wave of count 16-bit samples: its header, and room for the
// samples from byte 44 on.
std::vector<std::uint8_t> EmptyPreparedWave(std::uint16_t channels, std::uint32_t rate, std::size_t count);
// Rounds as ToInt16 does, into little-endian 16-bit samples from out on; the
// number of samples beyond full scale that saturated.
std::uint64_t WriteInt16Le(std::span<const float> samples, int keptBits, bool dither, std::uint8_t* out);
