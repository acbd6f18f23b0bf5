#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/options/ConversionSettings.h"

// What the playlist shows of an entry before a run, read from the source's
// header only, so that adding a long file costs no more than a short one.
struct TEntryFigures {
    bool Readable = false;     // the header could be read
    bool Raw = false;          // not a wave: headerless signed 8-bit data
    std::uint64_t Samples = 0; // all channels, as the file holds them (whatever their width)
    std::uint32_t SampleRate = 0;
    std::uint16_t Channels = 0;
    std::uint16_t Bits = 0;
    std::string FormatText; // "16-bit mono 8000 Hz"
};

TEntryFigures ReadEntryFigures(const std::string& path);

// Bytes of the binary a run would write for this many work samples. An ADPCM
// stream's end marker depends on where the coder ends, so its figure is the
// largest the stream can be: what the firmware's ROM must be able to hold.
std::uint64_t StreamBytes(std::uint64_t samples, TOutputFormat format, int resolution);

// The work samples a source gives once prepared: the rate and the mix-down
// change their number; trimming can only make it smaller.
std::uint64_t PreparedSamples(const TEntryFigures& figures, const TPrepareOptions& prepare);

// The binary's size for the settings, when it can be told before a run.
struct TSizeEstimate {
    std::uint64_t Bytes = 0;
    bool AtMost = false; // an upper bound rather than the exact size
};
std::optional<TSizeEstimate> EstimateBinarySize(const TEntryFigures& figures, const TConversionSettings& settings);

// Seconds of sound, "" when unknown.
std::string FormatDuration(const TEntryFigures& figures);
