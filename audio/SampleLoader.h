#pragma once
#include <cstdint>
#include <vector>

#include "audio/WaveHeader.h"

// The signed work samples of one source: 8-bit for resolution 8, 16-bit for 9.
struct TWorkSamples {
    std::vector<std::int8_t> Samples8;
    std::vector<std::int16_t> Samples16;
    std::size_t Count(int resolution) const { return resolution == 8 ? Samples8.size() : Samples16.size(); }
};

enum class TLoadError { None, NotPcm, BadWidth };

// Loads the source's samples for the resolution (8 or 9) and updates the header
// for what was loaded. A header that failed the wave test must carry format
// tag 0 (raw). Never delivers samples the file did not hold.
TLoadError LoadSamples(TSourceReader& source, const TSourceLayout& layout, TWaveHeader& header, int resolution,
                       TWorkSamples& out);

inline constexpr const char* kBitsMessage = "The bits per sample must be 16 or 8 bits.";
