/*
 * Decodes a stream in chunks of 64 KiB with one decoder, whose state carries over from chunk to
 * chunk. The lead bytes must go through Begin before the first Add. The pass ends at the end
 * marker, when the sink declines more, or when a read gives nothing.
 */
#include "cli/StreamDecode.h"

#include <vector>

#include "codec/Decoder.h"

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;

} // namespace

TStreamScan DecodeStreamBlocks(TSourceReader& stream, int resolution, const TSampleSink& sink) {
    TStreamScan scan;
    TAdpcmBlockDecoder decoder(resolution);
    std::vector<std::uint8_t> chunk(kChunkBytes);
    const std::size_t lead = decoder.LeadLength();
    const std::size_t leadGot = stream.ReadAt(0, chunk.data(), lead);
    std::vector<std::int16_t> block;
    // Begin is given only the bytes really read, so a stream shorter than its lead is not judged
    // by the zeros in the buffer.
    if (lead == 0 || !decoder.Begin(std::span<const std::uint8_t>(chunk.data(), leadGot), block)) {
        scan.Valid = false;
        return scan;
    }
    // Hands the block on; false when the sink wants no more.
    const auto flush = [&] {
        // Counted before the sink is asked, so Samples includes the block at which the sink
        // stopped the pass.
        scan.Samples += block.size();
        const bool go = !sink || block.empty() || sink(block);
        block.clear();
        return go;
    };
    for (std::uint64_t offset = lead;;) {
        const std::size_t got = stream.ReadAt(offset, chunk.data(), chunk.size());
        if (got == 0) break;
        const std::size_t used = decoder.Add(std::span<const std::uint8_t>(chunk.data(), got), block);
        if (decoder.Ended()) {
            scan.EndFound = true;
            // The decoder counts within the chunk: 10 bytes used of a chunk at offset 1 give 11.
            scan.EndOffset = offset + used;
            flush();
            return scan;
        }
        offset += got;
        // When the sink stops the pass here, EndFound stays false and EndOffset stays 0.
        if (!flush()) return scan;
    }
    scan.Samples += block.size();
    scan.EndOffset = stream.Size();
    return scan;
}
