#pragma once
// The preparation of a sound held whole, step after step in the plain order:
// the oracle the product's block-wise preparation (PrepareSoundFile) is
// checked against, and what the preparation benchmark compares it with. It
// shares only the mean's sums and the final rounding with the product.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/Prepare.h"
#include "audio/SoundFileReader.h"

// A sound file held whole.
struct TSoundFile {
    std::vector<float> Samples; // interleaved frames, full scale = 1.0
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    std::uint64_t Frames() const { return Channels ? Samples.size() / Channels : 0; }
};

struct TSoundFileResult {
    TSoundFile Sound; // meaningful only without Error
    std::optional<TSoundFileError> Error;
    std::vector<std::string> Warnings; // what was lost, and what the decoder said; each names the file
    explicit operator bool() const { return !Error; }
};

// The whole file (UTF-8 path) read into memory; with mixToMono the frames are
// mixed down to their mean as they are read.
TSoundFileResult ReadSoundFile(const std::string& path, bool mixToMono = false);

// 16-bit samples as a 16-bit PCM wave holding them would give them.
struct TPreparedSound {
    std::vector<std::int16_t> Samples; // interleaved
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    std::uint64_t Clipped = 0; // samples that lay beyond full scale and saturated
};

struct TPrepareResult {
    TPreparedSound Sound; // meaningful only without Error
    std::optional<TPrepareError> Error;
    explicit operator bool() const { return !Error; }
};

// Where the DC removal stands against a rate change: before it (the plain
// order), or after it as the product takes it off (the source's mean times
// the resampler's response to a constant), which gives the same samples as
// the product's exactly.
enum class TDcOrder { BeforeRate, AfterRate };

// Mix down, DC removal, resampling, gain or normalisation, trim, rounding.
TPrepareResult PrepareSound(TSoundFile source, const TPrepareOptions& options, int keptBits,
                            TDcOrder dcOrder = TDcOrder::BeforeRate);

// The bytes of a prepared wave, read whole.
std::vector<std::uint8_t> PreparedBytes(const TPreparedWave& prepared);

// The canonical 44-byte-header 16-bit PCM wave of a prepared sound.
std::vector<std::uint8_t> PreparedWaveBytes(const TPreparedSound& sound);
// The 16-bit samples of such a wave.
std::vector<std::int16_t> PreparedWaveSamples(const std::vector<std::uint8_t>& wave);

// The steps alone, on interleaved float frames (full scale 1.0).
void MixDownToMono(std::vector<float>& samples, std::uint16_t channels);
void RemoveDc(std::vector<float>& samples, std::uint16_t channels);
// False when the resampler refuses; samples are unchanged then.
bool Resample(std::vector<float>& samples, std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz);
// The product's rounding to 16 bits, as samples.
std::vector<std::int16_t> ToInt16(const std::vector<float>& samples, int keptBits, bool dither);
