#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "audio/Prepare.h"

// The preparation's steps on samples, apart so that the tests' whole-sound
// oracle can take the same ones.

// A float file may hold anything; NaN is taken as silence, infinity as full
// scale. The infinities, which lay beyond full scale and were clipped there.
std::uint64_t MakeFinite(std::span<float> samples);

// Each channel's sum, added in the order of the frames, for the DC removal's means.
void AddChannelSums(std::span<const float> samples, std::uint16_t channels, std::vector<double>& sums);
// Subtracts sums[c] / frames from channel c: the DC removal.
void SubtractMeans(std::span<float> samples, std::uint16_t channels, const std::vector<double>& sums,
                   std::uint64_t frames);

// The 44-byte header of the canonical wave of count 16-bit samples.
void PreparedWaveHeader(std::uint16_t channels, std::uint32_t rate, std::uint64_t count, std::uint8_t* out);
// That wave: its header, and room for the samples from byte 44 on.
std::vector<std::uint8_t> EmptyPreparedWave(std::uint16_t channels, std::uint32_t rate, std::size_t count);

// The rounding to 16 bits, a block after another: little-endian samples, and
// the number of samples beyond full scale that saturated. With dither, adds
// TPDF noise of +-1 step of the kept width and rounds to that width, so the
// coder's own reduction loses nothing more; the noise comes from a fixed seed,
// drawn in the order of the samples from the first one rounded, and is the
// same on every run. A sample the kept width holds exactly loses no bits and
// is not dithered: an 8-bit source stays as it is, digital silence stays silent.
class TSampleRounder {
public:
    TSampleRounder(int keptBits, bool dither) : KeptBits(keptBits), Dither(dither) {}
    std::uint64_t Write(std::span<const float> samples, std::uint8_t* out);

private:
    int KeptBits;
    bool Dither;
    std::uint64_t Noise = 0x5A0F1C3D2B4E6978ull; // the generator's state
};

// The rounding of samples that begin the sound.
std::uint64_t WriteInt16Le(std::span<const float> samples, int keptBits, bool dither, std::uint8_t* out);
