#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/PrepareOptions.h"
#include "audio/SoundFileReader.h"

// The sound handed to the coder after preparation: 16-bit samples that are
// converted exactly as a 16-bit PCM wave holding them would be.
struct TPreparedSound {
    std::vector<std::int16_t> Samples; // interleaved
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    std::uint64_t Clipped = 0; // samples that lay beyond full scale and saturated
};

enum class TPrepareError {
    BadOptions,       // PrepareOptionsProblem has the reason
    NothingAboveTrim, // every frame lies below the trim threshold
    TooLong,          // more samples than a 16-bit wave can hold
    ResampleFailed,
};

struct TPrepareResult {
    TPreparedSound Sound; // meaningful only without Error
    std::optional<TPrepareError> Error;
    explicit operator bool() const { return !Error; }
};

// The most samples a canonical 16-bit wave's 32-bit sizes can describe.
inline constexpr std::uint64_t kMaxPreparedSamples = (UINT32_MAX - 36) / 2;

// Runs the preparation in this order: mix down, DC removal, resampling, gain
// or normalisation (after resampling, so the peak the coder sees is the one
// asked for), trimming (on that final level: what lies below the threshold is
// what the chip would play as silence), then the conversion to 16 bits.
// keptBits is the width the coder keeps of each 16-bit sample (8: the high
// byte, 9: the top nine bits, 16: all); only the dither uses it. Samples beyond
// full scale saturate, they never wrap.
TPrepareResult PrepareSound(TSoundFile source, const TPrepareOptions& options, int keptBits);

// The prepared sound of a file as the canonical 16-bit wave PreparedWaveBytes
// makes of it.
struct TPreparedWave {
    std::vector<std::uint8_t> Bytes;  // meaningful only without Error
    std::optional<std::string> Error; // one line that names the file
    // What was lost to damage or clipping, and what the decoder said: one line
    // each, naming the file.
    std::vector<std::string> Warnings;
    explicit operator bool() const { return !Error; }
};

// Reads the sound file at path (UTF-8) and prepares it block by block: each
// block is mixed down and fed to the resampler as it is read, so that only
// the sound at the target rate is ever held, and the wave is written at once.
// The wave is PreparedWaveBytes(PrepareSound(ReadSoundFile(path).Sound, ...)):
// exactly, except with both DC removal and resampling, where it may differ by
// the resampler's rounding (the mean is removed after resampling there, by
// the resampler's linearity). The error is the reader's message or
// PrepareErrorMessage's.
TPreparedWave PrepareSoundFile(const std::string& path, const TPrepareOptions& options, int keptBits);
// The same from bytes already open (a file, the bytes of a pipe, memory);
// path names them in messages.
TPreparedWave PrepareSoundFile(TSourceReader& source, const std::string& path, const TPrepareOptions& options,
                               int keptBits);

// The warning for samples beyond full scale that saturated.
std::string ClippedWarning(const std::string& path, std::uint64_t clipped);

// A one-line message for a failed preparation of the file at path.
std::string PrepareErrorMessage(TPrepareError error, const std::string& path, const TPrepareOptions& options);

// The canonical 44-byte-header 16-bit PCM wave of a prepared sound.
std::vector<std::uint8_t> PreparedWaveBytes(const TPreparedSound& sound);

// The steps one by one, on interleaved float frames (full scale 1.0), for
// callers and tests that need one alone.
void MixDownToMono(std::vector<float>& samples, std::uint16_t channels);
void RemoveDc(std::vector<float>& samples, std::uint16_t channels);
// False when the resampler refuses; samples are unchanged then.
bool Resample(std::vector<float>& samples, std::uint16_t channels, std::uint32_t fromHz, std::uint32_t toHz);
void ApplyGainDb(std::vector<float>& samples, double gainDb);
// Scales so that the largest magnitude is the level; silence stays silence.
void NormalizePeak(std::vector<float>& samples, double peakDbfs);
// Removes leading and trailing frames whose every channel lies below the level.
void TrimSilence(std::vector<float>& samples, std::uint16_t channels, double thresholdDbfs);
// Rounds to 16 bits. With dither, adds TPDF noise of +-1 step of the kept
// width and rounds to that width, so the coder's own reduction loses nothing
// more; the noise comes from a fixed seed and is the same on every run. A
// sample the kept width holds exactly loses no bits and is not dithered: an
// 8-bit source stays as it is, digital silence stays silent.
std::vector<std::int16_t> ToInt16(const std::vector<float>& samples, int keptBits, bool dither);

// Magnitude of a level in dBFS (0 dBFS = 1.0).
double DbfsToAmplitude(double dbfs);
