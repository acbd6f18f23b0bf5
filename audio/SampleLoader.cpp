#include "audio/SampleLoader.h"

#include <algorithm>
#include <limits>

namespace {

// SampleCount is a signed 32-bit number; a longer source is loaded up to it.
constexpr std::uint64_t kMaxSamples = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// Read in pieces so that a conversion never needs a second copy of the data.
constexpr std::size_t kBlockBytes = 1 << 16;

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

// Reads up to count samples of width bytes from offset and hands each block's
// bytes to convert; the number of whole samples that arrived.
template <class TConvert>
std::size_t ReadSamples(TSourceReader& source, std::uint64_t offset, std::size_t count, std::size_t width,
                        TConvert convert) {
    unsigned char block[kBlockBytes];
    std::size_t done = 0;
    while (done < count) {
        const std::size_t want = std::min(count - done, kBlockBytes / width);
        const std::size_t got = source.ReadAt(offset + done * width, block, want * width) / width;
        convert(block, got);
        done += got;
        if (got < want) break;
    }
    return done;
}

std::int16_t Le16(const unsigned char* p) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

} // namespace

TSampleBlockReader::TSampleBlockReader(TSourceReader& source, const TSourceLayout& layout, TWaveHeader& header,
                                       int resolution)
    : Source(source), Resolution(resolution) {
    if (resolution != 8 && resolution != 9) return;
    // The run marks a source that fails the wave test with format tag 0; a
    // walked RIFF/WAVE file that says 0 itself is of an unknown format.
    Raw = header.FormatTag == kFormatTagRaw && !layout.IsRiffWave;
    if (!Raw && header.FormatTag != kFormatTagPcm) {
        Error = TLoadError::NotPcm;
        return;
    }
    if (!Raw && header.BitsPerSample != 8 && header.BitsPerSample != 16) {
        Error = TLoadError::BadWidth;
        return;
    }
    // A raw source has no header: every byte of it, from the first, is a
    // signed 8-bit sample. A wave source's data is bounded by its file.
    std::uint64_t available = layout.FileSize;
    if (Raw) {
        const std::uint64_t count = std::min(available, kMaxSamples);
        header.DataSize = static_cast<std::uint32_t>(count);
        header.BitsPerSample = 8;
        available = count;
    } else {
        Offset = layout.DataOffset;
        const std::uint64_t inFile = layout.FileSize > Offset ? layout.FileSize - Offset : 0;
        available = std::min<std::uint64_t>(header.DataSize, inFile);
    }
    Wide = header.BitsPerSample == 16;
    Width = Wide ? 2 : 1;
    Total = static_cast<std::size_t>(std::min(available / Width, kMaxSamples));
    UnsignedBytes = header.FormatTag == kFormatTagPcm;
    UpdateHeader(header, Total);
}

void TSampleBlockReader::UpdateHeader(TWaveHeader& header, std::size_t count) const {
    if (Resolution == 8 && !Raw && Wide) SetDataSize(header, 8, count);
    if (Resolution == 9 && !Wide && UnsignedBytes) SetDataSize(header, 16, count);
    if (Raw) header.DataSize = static_cast<std::uint32_t>(count);
}

std::size_t TSampleBlockReader::Read8(std::span<std::int8_t> into) {
    if (Error != TLoadError::None || Resolution != 8) return 0;
    std::size_t put = 0;
    const std::size_t want = std::min(into.size(), Total - Done);
    Done += ReadSamples(Source, Offset + Done * Width, want, Width, [&](const unsigned char* p, std::size_t k) {
        for (std::size_t i = 0; i < k; ++i) {
            if (Wide)
                into[put++] = static_cast<std::int8_t>(Le16(p + 2 * i) >> 8);
            else // unsigned wave bytes are u - 128; raw bytes are signed already
                into[put++] = static_cast<std::int8_t>(UnsignedBytes ? p[i] ^ 0x80u : p[i]);
        }
    });
    return put;
}

std::size_t TSampleBlockReader::Read16(std::span<std::int16_t> into) {
    if (Error != TLoadError::None || Resolution != 9) return 0;
    std::size_t put = 0;
    const std::size_t want = std::min(into.size(), Total - Done);
    Done += ReadSamples(Source, Offset + Done * Width, want, Width, [&](const unsigned char* p, std::size_t k) {
        for (std::size_t i = 0; i < k; ++i) {
            if (Wide) {
                into[put++] = Le16(p + 2 * i);
            } else {
                const int value = UnsignedBytes ? p[i] - 128 : static_cast<std::int8_t>(p[i]);
                into[put++] = static_cast<std::int16_t>(value * 256);
            }
        }
    });
    return put;
}

TLoadError LoadSamples(TSourceReader& source, const TSourceLayout& layout, TWaveHeader& header, int resolution,
                       TWorkSamples& out) {
    out.Samples8.clear();
    out.Samples16.clear();
    TSampleBlockReader reader(source, layout, header, resolution);
    if (reader.Failure() != TLoadError::None) return reader.Failure();
    if (resolution == 8) {
        out.Samples8.resize(reader.Count());
        out.Samples8.resize(reader.Read8(out.Samples8));
    } else if (resolution == 9) {
        out.Samples16.resize(reader.Count());
        out.Samples16.resize(reader.Read16(out.Samples16));
    }
    // A source cut short while it was read describes only what arrived.
    if (reader.Delivered() != reader.Count()) reader.UpdateHeader(header, reader.Delivered());
    return TLoadError::None;
}
