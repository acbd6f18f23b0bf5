#pragma once
#include <cstdint>

// The canonical 44-byte RIFF/WAVE header, little-endian on disk. Every layer
// that reads or writes a wave shares this record.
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

// A raw source says nothing about its rate; waves made from one get this one.
inline constexpr std::uint32_t kRawSourceSampleRate = 8000;

// The header as it lies on disk (little-endian), and back.
TWaveHeader WaveHeaderFromBytes(const unsigned char* bytes44);
void WaveHeaderToBytes(const TWaveHeader& header, unsigned char* bytes44);

// A canonical PCM header for samples that come with no header of their own.
TWaveHeader MakeCanonicalWaveHeader(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample,
                                    std::uint32_t dataSize);

// Rewrites a header for a changed sample format; an argument of 0 keeps its
// field. BlockAlign and ByteRate are always recomputed.
void UpdateWaveHeader(TWaveHeader& header, std::uint16_t channels, std::uint32_t sampleRate,
                      std::uint16_t bitsPerSample, std::uint32_t dataSize);
