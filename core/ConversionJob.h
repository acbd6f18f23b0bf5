#pragma once
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/PrepareOptions.h"
#include "audio/WaveHeader.h"
#include "codec/Progress.h"
#include "core/ConversionSettings.h"
#include "core/QualityFigures.h"
#include "core/SignalStats.h"

enum class TOutputKind { Binary, Listing, Preview, CArray };

// One file a job writes.
struct TPlannedOutput {
    TOutputKind Kind;
    std::string Path;
};

// The names the settings give a source's outputs, written or not: the window
// shows them. An empty name is one the settings do not make (the preview of a
// PCM file, or while the preview is off).
struct TOutputNames {
    std::string Folder; // where the outputs go, ending in its separator (empty: the current folder)
    std::string Binary;
    std::string Listing; // also the listing's label
    std::string Preview;
};

// Sees the samples of a conversion as they are coded, on the converting
// thread: the samples the coder takes and what the chip plays of them, both in
// order and as signed values of the resolution (as WorkSamples and
// PlayedSamples hold them), without the file being held whole.
class TSampleObserver {
public:
    virtual ~TSampleObserver() = default;
    // Before the first block: how many samples will come, in frames of how
    // many channels at what rate (a raw source: one channel at its fixed rate).
    virtual void Begin(std::size_t samples, int channels, std::uint32_t sampleRate) = 0;
    virtual void Work(std::span<const std::int32_t> samples) = 0;
    virtual void Played(std::span<const std::int32_t> samples) = 0;
    // While a sound file is prepared, before Begin: its blocks as read (see
    // TPrepareControl::Read), floats of full scale 1.
    virtual void Read(std::span<const float> /*frames*/, int /*channels*/, std::uint32_t /*rate*/,
                      std::uint64_t /*fileFrames*/) {}
};

// Everything needed to convert one file, settled when the job is planned
// (PlanJob): the output paths are final, the settings are no longer consulted.
struct TConversionJob {
    std::string SourcePath;
    std::string SourceName; // as the playlist shows it; names and the preview's type come from it
    TOutputFormat Format = TOutputFormat::Adpcm;
    int Resolution = 8;                     // bits: 8 or 9
    TCodingMode Mode = TCodingMode::Normal; // of an ADPCM stream
    TOutputNames Names;
    // The files it writes: the binary first, then the listing, the C header and
    // the preview where they are due, in the order they are put in place.
    std::vector<TPlannedOutput> Outputs;
    TListingSyntax ListingSyntax = TListingSyntax::Db;
    // Read through the sound-file library and prepared before coding.
    TPrepareOptions Prepare;
    // The result carries the work samples and what the chip plays.
    bool KeepSamples = false;
    // Told of every block as it is coded; not owned.
    TSampleObserver* Observer = nullptr;
    // The result carries Stats: the chip's output against the work samples.
    bool MeasureError = false;
    // Codes in memory and writes no file (the window's listening panel).
    bool InMemoryOnly = false;
    // Set from anywhere to abandon the file; nothing of it is then written.
    const std::atomic<bool>* Cancel = nullptr;
    // Called on the converting thread, only when the percentage changes.
    TProgressFn Progress;
    // Threads "Best Mode"'s search of this file may use (ThreadsEach).
    unsigned SearchThreads = 1;

    // The path of the output of that kind; empty when the job does not write it.
    const std::string& PathOf(TOutputKind kind) const {
        static const std::string none;
        for (const TPlannedOutput& output : Outputs)
            if (output.Kind == kind) return output.Path;
        return none;
    }
    bool Writes(TOutputKind kind) const { return !PathOf(kind).empty(); }
    const std::string& BinaryPath() const { return PathOf(TOutputKind::Binary); }
};

enum class TFailureKind {
    SourceNotFound,   // cannot be opened, or is a folder
    NotPcm,           // a wave of another sound format
    BadWidth,         // neither 8 nor 16 bits per sample
    NoSamples,        // nothing to code
    PrepareFailed,    // the source could not be read or prepared
    CantCreate,       // an output cannot be created
    WriteFailed,      // an output could not be written completely
    OutOfMemory,      // the file needs more memory than there is
    NameRefused,      // two outputs would share a name, or a name cannot go into the listing
    ReadFailed,       // the source ended before the samples its header promised while it was read
    NeedsPreparation, // coded sound (FLAC, Ogg, MP3, AIFF...) that only the preparation reads
    TooLong,          // a stream longer than any source of a stream for the chip
};

struct TFailure {
    TFailureKind Kind;
    std::string Path; // the file it is about
    std::string Text; // the message the user is shown
};

struct TWrittenOutput {
    TOutputKind Kind;
    std::string Path;
    std::uint64_t Size = 0;
};

struct TConversionResult {
    TSourceDescription Description;
    std::vector<TWrittenOutput> Written; // in the order they were put in place
    std::vector<TFailure> Failures;      // in the order they happened
    std::vector<std::string> Warnings;   // converted, but with a loss worth saying; each names the file
    std::uint64_t BinarySize = 0;        // bytes of the binary as coded
    bool Cancelled = false;              // stopped on request; nothing was written
    // Outputs that failed while the binary was written and kept.
    std::vector<TOutputKind> NotWritten;
    // With KeepSamples: the samples the coder saw and what the chip plays, both
    // as signed values of the resolution (8-bit: -128..127, 9-bit: 16-bit values).
    std::vector<std::int32_t> WorkSamples;
    std::vector<std::int32_t> PlayedSamples;
    std::optional<TSignalStats> Stats;      // with MeasureError, when the file was coded
    std::optional<TQualityFigures> Quality; // the same with the worst stretch and the weighted figure
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;

    bool Failed() const { return !Failures.empty(); }
    const TWrittenOutput* Output(TOutputKind kind) const {
        for (const TWrittenOutput& output : Written)
            if (output.Kind == kind) return &output;
        return nullptr;
    }
};
