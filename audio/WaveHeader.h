#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/ConversionHost.h"

struct TPlaylistEntry;

// The canonical 44-byte RIFF/WAVE header, little-endian on disk.
#pragma pack(push, 1)
struct TWaveHeader {
    char RiffId[4];
    std::uint32_t RiffSize;
    char WaveId[4];
    char FmtId[4];
    std::uint32_t FmtSize;
    std::uint16_t FormatTag;
    std::uint16_t Channels;
    std::uint32_t SampleRate;
    std::uint32_t ByteRate;
    std::uint16_t BlockAlign;
    std::uint16_t BitsPerSample;
    char DataId[4];
    std::uint32_t DataSize;
};
#pragma pack(pop)
static_assert(sizeof(TWaveHeader) == 44, "TWaveHeader must be 44 bytes");

enum : std::uint16_t { kFormatTagRaw = 0, kFormatTagPcm = 1, kFormatTagExtensible = 0xFFFE };

// The header as it lies on disk (little-endian), and back.
TWaveHeader WaveHeaderFromBytes(const unsigned char* bytes44);
void WaveHeaderToBytes(const TWaveHeader& header, unsigned char* bytes44);

struct TFileCloser {
    void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// An open source with what the reader learnt about its layout. The samples of a
// wave source lie at DataOffset; a raw source's samples are the whole file.
struct TSourceFile {
    TFilePtr File;
    std::string Path;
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

TEntrySource GetEntrySource(const TPlaylistEntry& entry);

// Opens the source and reads its header. On failure shows
// "Can't find file \"<path>\"." through the host and returns nothing.
// A source shorter than 44 bytes gives zero bytes for what it lacks.
std::optional<TSourceFile> ReadWaveHeader(const std::string& sourcePath, TWaveHeader& header,
                                          TConversionHost& host);

TSourceDescription DescribeSource(const std::string& sourceName, const std::string& sourceType,
                                  const TWaveHeader& header, const std::string& sourcePath);

// A raw source says nothing about its rate; waves made from one get this one.
inline constexpr std::uint32_t kRawSourceSampleRate = 8000;

// A canonical PCM header for samples that come with no header of their own.
TWaveHeader MakeCanonicalWaveHeader(std::uint16_t channels, std::uint32_t sampleRate,
                                    std::uint16_t bitsPerSample, std::uint32_t dataSize);

// Text of the unsupported-format refusal (a RIFF/WAVE file that is not PCM).
std::string NotPcmMessage(const std::string& path, std::uint16_t formatTag);
