/*
 * Serves a wave as 44 header bytes held in memory followed by its data bytes, read from the source
 * on demand. CanonicalWaveView has the wave's layout read, turns away what the short header cannot
 * describe, and builds the view; ReadAt then maps an offset onto the header or the source. The
 * view keeps a reference, so the source must outlive it.
 */
#include "audio/CanonicalWaveView.h"

#include <algorithm>
#include <cstring>

#include "audio/WaveHeader.h"

TCanonicalWaveView::TCanonicalWaveView(TSourceReader& source, const unsigned char (&header)[44],
                                       std::uint64_t dataOffset, std::uint64_t dataSize)
    : Source(source), DataOffset(dataOffset), DataSize(dataSize) {
    std::memcpy(Header, header, sizeof Header);
}

std::size_t TCanonicalWaveView::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    auto* out = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    if (offset < 44) {
        // A read may straddle the header's end: offset 40 with size 10 takes 4 bytes here, then up
        // to 6 from the source at DataOffset.
        done = static_cast<std::size_t>(std::min<std::uint64_t>(size, 44 - offset));
        std::memcpy(out, Header + offset, done);
        offset += done;
    }
    // Has to come before Size() - offset below, which is unsigned and would wrap for an offset
    // past the end.
    if (done == size || offset >= Size()) return done;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, Size() - offset));
    return done + Source.ReadAt(DataOffset + (offset - 44), out + done, want);
}

std::optional<TCanonicalWaveView> CanonicalWaveView(TSourceReader& source) {
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(source, header);
    if (!layout.IsRiffWave || !IsWaveHeader(header)) return std::nullopt;
    constexpr std::uint16_t kFullyDescribed[] = {kFormatTagPcm, 0x0003, 0x0006, 0x0007};
    if (std::find(std::begin(kFullyDescribed), std::end(kFullyDescribed), header.FormatTag) ==
        std::end(kFullyDescribed))
        return std::nullopt;
    unsigned char bytes[44];
    WaveHeaderToBytes(header, bytes);
    return TCanonicalWaveView(source, bytes, layout.DataOffset, header.DataSize);
}
