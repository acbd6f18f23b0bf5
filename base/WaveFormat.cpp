#include "base/WaveFormat.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint16_t Get16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t Get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

} // namespace

TWaveHeader WaveHeaderFromBytes(const unsigned char* b) {
    TWaveHeader h;
    std::memcpy(h.RiffId, b, 4);
    h.RiffSize = Get32(b + 4);
    std::memcpy(h.WaveId, b + 8, 4);
    std::memcpy(h.FmtId, b + 12, 4);
    h.FmtSize = Get32(b + 16);
    h.FormatTag = Get16(b + 20);
    h.Channels = Get16(b + 22);
    h.SampleRate = Get32(b + 24);
    h.ByteRate = Get32(b + 28);
    h.BlockAlign = Get16(b + 32);
    h.BitsPerSample = Get16(b + 34);
    std::memcpy(h.DataId, b + 36, 4);
    h.DataSize = Get32(b + 40);
    return h;
}

void WaveHeaderToBytes(const TWaveHeader& h, unsigned char* b) {
    std::memcpy(b, h.RiffId, 4);
    Put32(b + 4, h.RiffSize);
    std::memcpy(b + 8, h.WaveId, 4);
    std::memcpy(b + 12, h.FmtId, 4);
    Put32(b + 16, h.FmtSize);
    Put16(b + 20, h.FormatTag);
    Put16(b + 22, h.Channels);
    Put32(b + 24, h.SampleRate);
    Put32(b + 28, h.ByteRate);
    Put16(b + 32, h.BlockAlign);
    Put16(b + 34, h.BitsPerSample);
    std::memcpy(b + 36, h.DataId, 4);
    Put32(b + 40, h.DataSize);
}

TWaveHeader MakeCanonicalWaveHeader(std::uint16_t channels, std::uint32_t sampleRate,
                                    std::uint16_t bitsPerSample, std::uint32_t dataSize) {
    TWaveHeader header{};
    std::copy_n("RIFF", 4, header.RiffId);
    std::copy_n("WAVE", 4, header.WaveId);
    std::copy_n("fmt ", 4, header.FmtId);
    std::copy_n("data", 4, header.DataId);
    header.FmtSize = 16;
    header.FormatTag = kFormatTagPcm;
    header.Channels = channels;
    header.SampleRate = sampleRate;
    header.BitsPerSample = bitsPerSample;
    header.DataSize = dataSize;
    header.RiffSize = dataSize <= UINT32_MAX - 36 ? dataSize + 36 : UINT32_MAX;
    header.BlockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    header.ByteRate = sampleRate * header.BlockAlign;
    return header;
}

void UpdateWaveHeader(TWaveHeader& header, std::uint16_t channels, std::uint32_t sampleRate,
                      std::uint16_t bitsPerSample, std::uint32_t dataSize) {
    if (channels != 0) header.Channels = channels;
    if (sampleRate != 0) header.SampleRate = sampleRate;
    if (bitsPerSample != 0) header.BitsPerSample = bitsPerSample;
    if (dataSize != 0) {
        header.DataSize = dataSize;
        header.RiffSize = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(dataSize) + 36, UINT32_MAX));
    }
    // Unsigned arithmetic: the fields of a foreign header can be anything.
    header.BlockAlign = static_cast<std::uint16_t>(static_cast<std::uint32_t>(header.Channels) *
                                                   header.BitsPerSample / 8);
    header.ByteRate = static_cast<std::uint32_t>(static_cast<std::uint64_t>(header.Channels) *
                                                 header.SampleRate * header.BitsPerSample / 8);
}
