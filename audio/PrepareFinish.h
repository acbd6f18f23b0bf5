#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "audio/Prepare.h"

// The preparation's steps once the sound has its final rate and channels
// (PrepareSoundFile), apart so that the tests' whole-sound oracle can take
// the same ones.

// Frames kept by the trim, as a range of samples, so that nothing is moved.
struct TKeptSamples {
    std::size_t First = 0;
    std::size_t End = 0;
    std::size_t Count() const { return End - First; }
};

// A float file may hold anything; NaN is taken as silence, infinity as full scale.
void MakeFinite(std::span<float> samples);

// Each channel's sum, added in the order of the frames, for the DC removal's means.
void AddChannelSums(std::span<const float> samples, std::uint16_t channels, std::vector<double>& sums);
// Subtracts sums[c] / frames from channel c: the DC removal.
void SubtractMeans(std::span<float> samples, std::uint16_t channels, const std::vector<double>& sums,
                   std::uint64_t frames);

// Gain or normalisation in place, then the frames the trim keeps.
std::optional<TPrepareError> LevelAndTrim(std::vector<float>& samples, std::uint16_t channels,
                                          const TPrepareOptions& options, TKeptSamples& kept);

// The canonical wave of count 16-bit samples: its header, and room for the
// samples from byte 44 on.
std::vector<std::uint8_t> EmptyPreparedWave(std::uint16_t channels, std::uint32_t rate, std::size_t count);
// Rounds to 16 bits, into little-endian samples from out on; the number of
// samples beyond full scale that saturated. With dither, adds TPDF noise of
// +-1 step of the kept width and rounds to that width, so the coder's own
// reduction loses nothing more; the noise comes from a fixed seed and is the
// same on every run. A sample the kept width holds exactly loses no bits and
// is not dithered: an 8-bit source stays as it is, digital silence stays silent.
std::uint64_t WriteInt16Le(std::span<const float> samples, int keptBits, bool dither, std::uint8_t* out);
