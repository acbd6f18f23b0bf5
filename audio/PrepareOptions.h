#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Defaults of the options that take an optional level.
inline constexpr double kDefaultNormalizeDbfs = -1.0; // headroom against the 8-bit wrap-around
inline constexpr double kDefaultTrimDbfs = -60.0;     // well below what the chip's 8 bits resolve

// What the preparation step does in front of the coder. With Enabled false
// nothing of it runs and a source is read as before.
//
// Levels are relative to full scale: 0 dBFS is a sample of magnitude 1.0, that
// is 32768 at 16 bits (a positive sample saturates at 32767).
// NormalizeDbfs and GainDb exclude each other: a gain before a peak
// normalisation would have no effect and one after it would undo it, so the
// combination is refused (PrepareOptionsProblem) rather than guessed.
struct TPrepareOptions {
    bool Enabled = false;
    std::uint32_t RateHz = 0;            // target sample rate; 0 keeps the source's
    bool Mono = false;                   // mean of the channels; else interleaved as read
    std::optional<double> NormalizeDbfs; // peak of the prepared sound, <= 0
    std::optional<double> GainDb;        // fixed gain instead of normalisation
    bool RemoveDc = false;               // subtract each channel's mean
    std::optional<double> TrimDbfs;      // cut leading/trailing frames below this level
    bool Dither = false;                 // TPDF dither at the width the coder keeps

    // Every field: a new option is compared without anyone remembering to.
    bool operator==(const TPrepareOptions&) const = default;
};

// False in a build made without the sound-file and resampling libraries (the
// Windows cross build): the command line then refuses the preparation options
// and any preparation asked for otherwise fails on reading its source.
#ifdef ZOVIRAVA_WITHOUT_PREPARATION
inline constexpr bool kPreparationBuilt = false;
#else
inline constexpr bool kPreparationBuilt = true;
#endif

// Lowest and highest target rate accepted.
inline constexpr std::uint32_t kMinPrepareRateHz = 1000;
inline constexpr std::uint32_t kMaxPrepareRateHz = 384000;

// Beyond this a gain turns any sound into silence or into a square wave.
inline constexpr double kMaxPrepareGainDb = 100.0;

// Why the options cannot be used, with the value refused (core/Messages says it).
enum class TPrepareOptionsProblemKind {
    RateOutOfRange,    // outside kMinPrepareRateHz..kMaxPrepareRateHz
    NormalizeWithGain, // both given
    BadNormalizeLevel, // not a number up to 0 dBFS
    BadGain,           // not a number within kMaxPrepareGainDb
    BadTrimLevel,      // not a number up to 0 dBFS
};
struct TPrepareOptionsProblem {
    TPrepareOptionsProblemKind Kind;
    double Value = 0; // the level or gain refused
};

// The first reason why the options cannot be used, or nothing when they can.
std::optional<TPrepareOptionsProblem> PrepareOptionsProblem(const TPrepareOptions& options);
