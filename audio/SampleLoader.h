#pragma once
#include <cstdint>

#include "audio/WaveHeader.h"
#include "core/ConversionContext.h"

// Rewrites a header for a changed sample format; an argument of 0 keeps its
// field. BlockAlign and ByteRate are always recomputed.
void UpdateWaveHeader(TWaveHeader& header, std::uint16_t channels, std::uint32_t sampleRate,
                      std::uint16_t bitsPerSample, std::uint32_t dataSize);

// Loads the source's samples into context.Samples8 (resolution 8) or
// context.Samples16 (resolution 9) and sets context.SampleCount to the number
// of samples delivered. Shows its own message and returns false when the width
// or the format cannot be converted. Never delivers samples the file did not hold.
bool LoadSamples(TConversionContext& context, TSourceFile& source, TWaveHeader& header,
                 int resolution, TConversionHost& host);

inline constexpr const char* kBitsMessage = "The bits per sample must be 16 or 8 bits.";
