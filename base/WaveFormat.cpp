/*
 * Converts a 44-byte RIFF/WAVE header between raw bytes and TWaveHeader, and builds or adjusts
 * such headers. The conversions copy field by field at fixed offsets, so struct padding and host
 * byte order do not affect the bytes; they check nothing and pass ids and sizes on as found.
 */
#include "base/WaveFormat.h"

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"

TWaveHeader WaveHeaderFromBytes(const unsigned char* b) {
    TWaveHeader h;
    std::memcpy(h.RiffId, b, 4);
    h.RiffSize = GetLe32(b + 4);
    std::memcpy(h.WaveId, b + 8, 4);
    std::memcpy(h.FmtId, b + 12, 4);
    h.FmtSize = GetLe32(b + 16);
    h.FormatTag = GetLe16(b + 20);
    h.Channels = GetLe16(b + 22);
    h.SampleRate = GetLe32(b + 24);
    h.ByteRate = GetLe32(b + 28);
    h.BlockAlign = GetLe16(b + 32);
    h.BitsPerSample = GetLe16(b + 34);
    std::memcpy(h.DataId, b + 36, 4);
    h.DataSize = GetLe32(b + 40);
    return h;
}

void WaveHeaderToBytes(const TWaveHeader& h, unsigned char* b) {
    std::memcpy(b, h.RiffId, 4);
    PutLe32(b + 4, h.RiffSize);
    std::memcpy(b + 8, h.WaveId, 4);
    std::memcpy(b + 12, h.FmtId, 4);
    PutLe32(b + 16, h.FmtSize);
    PutLe16(b + 20, h.FormatTag);
    PutLe16(b + 22, h.Channels);
    PutLe32(b + 24, h.SampleRate);
    PutLe32(b + 28, h.ByteRate);
    PutLe16(b + 32, h.BlockAlign);
    PutLe16(b + 34, h.BitsPerSample);
    std::memcpy(b + 36, h.DataId, 4);
    PutLe32(b + 40, h.DataSize);
}

TWaveHeader MakeCanonicalWaveHeader(std::uint16_t channels, std::uint32_t sampleRate, std::uint16_t bitsPerSample,
                                    std::uint32_t dataSize) {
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
    // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data: 1000 gives
    // 1036. Near the 32-bit limit it stays at UINT32_MAX instead of wrapping to a small number.
    header.RiffSize = dataSize <= UINT32_MAX - 36 ? dataSize + 36 : UINT32_MAX;
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame, and at 44100 Hz a ByteRate of
    // 176400.
    header.BlockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    header.ByteRate = sampleRate * header.BlockAlign;
    return header;
}

void UpdateWaveHeader(TWaveHeader& header, std::uint16_t channels, std::uint32_t sampleRate,
                      std::uint16_t bitsPerSample, std::uint32_t dataSize) {
    // Zero means keep what the header has, so a data size of 0 leaves both DataSize and RiffSize
    // as they were.
    if (channels != 0) header.Channels = channels;
    if (sampleRate != 0) header.SampleRate = sampleRate;
    if (bitsPerSample != 0) header.BitsPerSample = bitsPerSample;
    if (dataSize != 0) {
        header.DataSize = dataSize;
        header.RiffSize =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(dataSize) + 36, UINT32_MAX));
    }
    // Unsigned arithmetic: the fields of a foreign header can be anything.
    header.BlockAlign =
        static_cast<std::uint16_t>(static_cast<std::uint32_t>(header.Channels) * header.BitsPerSample / 8);
    // The product of the three largest field values still fits 64 bits; only the quotient is cut
    // to 32.
    header.ByteRate = static_cast<std::uint32_t>(static_cast<std::uint64_t>(header.Channels) * header.SampleRate *
                                                 header.BitsPerSample / 8);
}
