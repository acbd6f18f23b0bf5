#include "cli/StreamDecode.h"

#include <vector>

#include "codec/Resolution.h"
#include "codec/StreamParts.h"

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

// The chip's playing, as the whole-stream decoder does it: the first
// subtracting magnitude-0 code on a row where magnitude 0 reconstructs nothing
// is the end marker's last nibble.
template <class R> TStreamScan Decode(TSourceReader& stream, const TSampleSink& sink) {
    TStreamScan scan;
    std::uint8_t lead[R::LeadLength] = {};
    const std::size_t leadGot = stream.ReadAt(0, lead, R::LeadLength);
    const std::optional<typename R::TSample> first = R::ReadLead(std::span<const std::uint8_t>(lead, leadGot));
    if (!first) {
        scan.Valid = false;
        return scan;
    }
    const TCodecTables& tables = R::Tables();
    typename R::TSample value = *first;
    std::int8_t stepIndex = 0;
    std::vector<std::int16_t> block{value};
    std::vector<std::uint8_t> chunk(kChunkBytes);
    scan.Samples = 1;
    const auto flush = [&] {
        const bool go = !sink || block.empty() || sink(block);
        block.clear();
        return go;
    };
    for (std::uint64_t offset = R::LeadLength;;) {
        const std::size_t got = stream.ReadAt(offset, chunk.data(), chunk.size());
        if (got == 0) break;
        for (std::size_t i = 0; i < got; ++i) {
            for (const int nibble : {chunk[i] & 0x0F, chunk[i] >> 4}) {
                if (nibble == kEndNibble && tables.LevelTable[stepIndex][0] == 0) {
                    scan.EndFound = true;
                    scan.EndOffset = offset + i + 1;
                    flush();
                    return scan;
                }
                const int magnitude = nibble & 7;
                const int code = magnitude * 2 + (nibble >> 3);
                value = R::Played(Reconstruct<R>(tables, value, stepIndex, code));
                if (sink) block.push_back(value);
                ++scan.Samples;
                stepIndex = AdaptStepIndex(tables, stepIndex, magnitude);
            }
        }
        offset += got;
        if (!flush()) return scan;
    }
    scan.EndOffset = stream.Size();
    return scan;
}

} // namespace

TStreamScan DecodeStreamBlocks(TSourceReader& stream, int resolution, const TSampleSink& sink) {
    if (resolution == 8) return Decode<TResolution8>(stream, sink);
    if (resolution == 9) return Decode<TResolution9>(stream, sink);
    TStreamScan scan;
    scan.Valid = false;
    return scan;
}
