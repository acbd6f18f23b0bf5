#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/PrepareOptions.h"
#include "audio/SoundFileReader.h"

enum class TPrepareError {
    Unreadable,       // the sound-file reader's failure says why
    BadOptions,       // PrepareOptionsProblem has the reason
    NothingAboveTrim, // every frame lies below the trim threshold
    TooLong,          // more samples than a 16-bit wave can hold
    ResampleFailed,
    Cancelled, // the caller's flag was set; nothing was made
};

// A failed preparation; core/Messages says it in words.
struct TPrepareFailure {
    TPrepareError Kind;
    std::optional<TSoundFileError> Reader = {};         // with Unreadable
    std::optional<TPrepareOptionsProblem> Options = {}; // with BadOptions
};

// The most samples a canonical 16-bit wave's 32-bit sizes can describe.
inline constexpr std::uint64_t kMaxPreparedSamples = (UINT32_MAX - 36) / 2;

// The prepared sound of a file as a canonical 44-byte-header 16-bit PCM wave,
// to be read like a source: held in memory when short, in a scratch file
// (no name in any folder) otherwise, so that memory stays flat in its length.
struct TPreparedWave {
    std::unique_ptr<TSourceReader> Wave; // meaningful only without Error
    std::optional<TPrepareFailure> Error;
    TSoundFileWarnings Warnings; // what was lost to damage, and what the decoder said
    std::uint64_t Clipped = 0; // samples beyond full scale that saturated
    explicit operator bool() const { return !Error; }
};

// What a caller may ask of a long preparation: a flag, polled between blocks,
// that stops it, and the share of the work done, 0 to 100, never going back.
// Read is given each block of the file as read (mixed down when asked, at
// the file's own rate, before any later step), with the file's frame count
// when the library knows it (else 0): something to show long before the
// prepared sound is ready.
struct TPrepareControl {
    const std::atomic<bool>* Cancel = nullptr;
    std::function<void(int percent)> Progress;
    std::function<void(std::span<const float> frames, int channels, std::uint32_t rate, std::uint64_t fileFrames)>
        Read;
};

// Reads the sound file at path (UTF-8) and prepares it: mix down, DC removal,
// resampling, gain or normalisation (after resampling, so that the peak the
// coder sees is the one asked for), trimming (on that final level: what lies
// below the threshold is what the chip would play as silence), then the
// rounding to 16 bits. keptBits is the width the coder keeps of each 16-bit
// sample (8: the high byte, 9: the top nine bits, 16: all); only the dither
// uses it. Samples beyond full scale saturate, they never wrap.
// Each block is mixed down and fed to the resampler as it is read; the sound
// at the target rate is kept in a scratch file (in memory when short) for the
// later steps, each a pass over it a block at a time. With resampling, the
// DC removal takes the source's mean off after the rate change (the
// resampler is linear), which gives the mean removed first up to the
// resampler's rounding. A scratch file that fails throws std::bad_alloc.
TPreparedWave PrepareSoundFile(const std::string& path, const TPrepareOptions& options, int keptBits,
                               const TPrepareControl& control = {});
// The same from bytes already open (a file, the bytes of a pipe, memory);
// path names them in messages.
TPreparedWave PrepareSoundFile(TSourceReader& source, const std::string& path, const TPrepareOptions& options,
                               int keptBits, const TPrepareControl& control = {});

// Magnitude of a level in dBFS (0 dBFS = 1.0).
double DbfsToAmplitude(double dbfs);
