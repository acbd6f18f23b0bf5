#include "audio/SampleLoader.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "audio/SourceFileIo.h"

namespace {

// SampleCount is a signed 32-bit number; a longer source is loaded up to it.
constexpr std::uint64_t kMaxSamples = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

std::int16_t FromLittleEndian(std::int16_t raw) {
    if constexpr (std::endian::native == std::endian::little) return raw;
    const auto u = static_cast<std::uint16_t>(raw);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

// Reads count items of the given size in one call; the number of whole items
// that arrived.
std::size_t ReadBlock(std::FILE* file, void* into, std::size_t itemSize, std::size_t count) {
    if (count == 0) return 0;
    return std::fread(into, itemSize, count, file);
}

void SetDataSize(TWaveHeader& header, std::uint16_t bits, std::size_t samples) {
    const auto bytes = static_cast<std::uint32_t>(samples * (bits / 8));
    UpdateWaveHeader(header, 0, 0, bits, bytes);
    // A size argument of 0 means "keep", but an empty load must not leave the
    // old size describing samples that are not there.
    if (bytes == 0) {
        header.DataSize = 0;
        header.RiffSize = 36;
    }
}

} // namespace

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

bool LoadSamples(TConversionContext& context, TSourceFile& source, TWaveHeader& header,
                 int resolution, TConversionHost& host) {
    context.Samples8.clear();
    context.Samples16.clear();
    context.SampleCount = 0;
    if (resolution != 8 && resolution != 9) return false;

    // The run marks a source that fails the wave test with format tag 0; a
    // walked RIFF/WAVE file that says 0 itself is of an unknown format.
    const bool raw = header.FormatTag == kFormatTagRaw && !source.IsRiffWave;
    if (!raw && header.FormatTag != kFormatTagPcm) {
        host.ShowMessage(NotPcmMessage(source.Path, header.FormatTag));
        return false;
    }
    if (!raw && header.BitsPerSample != 8 && header.BitsPerSample != 16) {
        host.ShowMessage(kBitsMessage);
        return false;
    }

    // A raw source has no header: every byte of it, from the first, is a
    // signed 8-bit sample. A wave source's data is bounded by its file.
    std::uint64_t offset = 0;
    std::uint64_t available = source.FileSize;
    if (raw) {
        const std::uint64_t count = std::min(available, kMaxSamples);
        header.DataSize = static_cast<std::uint32_t>(count);
        header.BitsPerSample = 8;
        available = count;
    } else {
        offset = source.DataOffset;
        const std::uint64_t inFile = source.FileSize > offset ? source.FileSize - offset : 0;
        available = std::min<std::uint64_t>(header.DataSize, inFile);
    }
    const bool wide = header.BitsPerSample == 16;
    std::size_t n = static_cast<std::size_t>(std::min(wide ? available / 2 : available, kMaxSamples));
    if (!source.File || !SeekSource(source.File.get(), offset)) n = 0;
    std::FILE* file = source.File.get();
    const bool unsignedBytes = header.FormatTag == kFormatTagPcm;

    if (resolution == 8 && wide) {
        std::vector<std::int16_t> read(n);
        n = ReadBlock(file, read.data(), 2, n);
        context.Samples8.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            context.Samples8[i] = static_cast<std::int8_t>(FromLittleEndian(read[i]) >> 8);
        if (!raw) SetDataSize(header, 8, n);
    } else if (resolution == 8) {
        context.Samples8.resize(n);
        n = ReadBlock(file, context.Samples8.data(), 1, n);
        context.Samples8.resize(n);
        if (unsignedBytes)
            for (auto& s : context.Samples8)
                s = static_cast<std::int8_t>(static_cast<std::uint8_t>(s) ^ 0x80u); // u - 128
    } else if (wide) {
        context.Samples16.resize(n);
        n = ReadBlock(file, context.Samples16.data(), 2, n);
        context.Samples16.resize(n);
        for (auto& s : context.Samples16) s = FromLittleEndian(s);
    } else {
        std::vector<std::uint8_t> read(n);
        n = ReadBlock(file, read.data(), 1, n);
        context.Samples16.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const int value = unsignedBytes ? read[i] - 128 : static_cast<std::int8_t>(read[i]);
            context.Samples16[i] = static_cast<std::int16_t>(value * 256);
        }
        if (unsignedBytes) SetDataSize(header, 16, n);
    }
    if (raw) header.DataSize = static_cast<std::uint32_t>(n);
    context.SampleCount = static_cast<std::int32_t>(n);
    return true;
}
