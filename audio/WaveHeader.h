#pragma once
#include <cstdint>
#include <string>

#include "audio/SourceReader.h"
#include "base/WaveFormat.h"

// The two status-bar texts that describe a source (core/Messages makes them).
struct TSourceDescription {
    std::string FormatText;
    std::string DetailText;
};

// What the reader learnt about a source's layout. The samples of a wave source
// lie at DataOffset; a raw source's samples are the whole file.
struct TSourceLayout {
    std::uint64_t FileSize = 0;
    std::uint64_t DataOffset = 44; // where the data chunk's bytes begin
    bool IsRiffWave = false;       // a RIFF/WAVE file whose chunks were walked
};

struct TEntrySource {
    std::string SourceName;
    std::string SourceType; // last three characters of the name, case kept
    std::string SourcePath;
};

// True when bytes 8..14 are exactly "WAVEfmt".
bool IsWaveHeader(const TWaveHeader& header);

TEntrySource GetEntrySource(const std::string& sourceName, const std::string& sourcePath);

// Reads the source's header. A plainly laid-out file gives its first 44 bytes
// (zero for what a short file lacks); any other RIFF/WAVE file has its chunks
// walked and gets the canonical header of what it holds. Never fails: what it
// cannot make sense of is not a wave header, and the caller decides.
TSourceLayout ReadWaveHeader(TSourceReader& source, TWaveHeader& header);

