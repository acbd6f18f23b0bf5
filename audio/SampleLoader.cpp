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

TLoadError LoadSamples(TSourceReader& source, const TSourceLayout& layout, TWaveHeader& header, int resolution,
                       TWorkSamples& out) {
    out.Samples8.clear();
    out.Samples16.clear();
    if (resolution != 8 && resolution != 9) return TLoadError::None;

    // The run marks a source that fails the wave test with format tag 0; a
    // walked RIFF/WAVE file that says 0 itself is of an unknown format.
    const bool raw = header.FormatTag == kFormatTagRaw && !layout.IsRiffWave;
    if (!raw && header.FormatTag != kFormatTagPcm) return TLoadError::NotPcm;
    if (!raw && header.BitsPerSample != 8 && header.BitsPerSample != 16) return TLoadError::BadWidth;

    // A raw source has no header: every byte of it, from the first, is a
    // signed 8-bit sample. A wave source's data is bounded by its file.
    std::uint64_t offset = 0;
    std::uint64_t available = layout.FileSize;
    if (raw) {
        const std::uint64_t count = std::min(available, kMaxSamples);
        header.DataSize = static_cast<std::uint32_t>(count);
        header.BitsPerSample = 8;
        available = count;
    } else {
        offset = layout.DataOffset;
        const std::uint64_t inFile = layout.FileSize > offset ? layout.FileSize - offset : 0;
        available = std::min<std::uint64_t>(header.DataSize, inFile);
    }
    const bool wide = header.BitsPerSample == 16;
    const std::size_t width = wide ? 2 : 1;
    const auto n = static_cast<std::size_t>(std::min(available / width, kMaxSamples));
    const bool unsignedBytes = header.FormatTag == kFormatTagPcm;

    std::size_t got = 0;
    if (resolution == 8) {
        out.Samples8.reserve(n);
        got = ReadSamples(source, offset, n, width, [&](const unsigned char* p, std::size_t k) {
            for (std::size_t i = 0; i < k; ++i) {
                if (wide)
                    out.Samples8.push_back(static_cast<std::int8_t>(Le16(p + 2 * i) >> 8));
                else // unsigned wave bytes are u - 128; raw bytes are signed already
                    out.Samples8.push_back(static_cast<std::int8_t>(unsignedBytes ? p[i] ^ 0x80u : p[i]));
            }
        });
        if (!raw && wide) SetDataSize(header, 8, got);
    } else {
        out.Samples16.reserve(n);
        got = ReadSamples(source, offset, n, width, [&](const unsigned char* p, std::size_t k) {
            for (std::size_t i = 0; i < k; ++i) {
                if (wide) {
                    out.Samples16.push_back(Le16(p + 2 * i));
                } else {
                    const int value = unsignedBytes ? p[i] - 128 : static_cast<std::int8_t>(p[i]);
                    out.Samples16.push_back(static_cast<std::int16_t>(value * 256));
                }
            }
        });
        if (!wide && unsignedBytes) SetDataSize(header, 16, got);
    }
    if (raw) header.DataSize = static_cast<std::uint32_t>(got);
    return TLoadError::None;
}
