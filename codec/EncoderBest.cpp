// "Best Mode" streams: the exact search's codes, packed and closed like the
// other modes' streams.
#include "codec/BestSearch.h"
#include "codec/Encoder.h"
#include "codec/StreamParts.h"

namespace {

// Codes, then the end marker from the final StepIndex, packed as the
// look-ahead encoder packs them.
void PackCodes(const TCodecTables& tables, const std::vector<std::uint8_t>& codes, std::int8_t finalStep,
               std::vector<std::uint8_t>& stream) {
    // Two codes a byte and the end marker's few: sized once, not doubled.
    stream.reserve(stream.size() + codes.size() / 2 + 16);
    TNibblePacker packer(stream);
    for (std::uint8_t code : codes) packer.Put(NibbleOf(code));
    WalkEndMarker(tables, finalStep, [&] { packer.Put(kEndNibble); });
    packer.Flush();
}

} // namespace

bool EncodeAdpcmBest8(const TCodecTables& tables, std::span<const std::int8_t> samples,
                      std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& preview,
                      const TProgressFn& progress, const std::atomic<bool>* cancel) {
    stream.clear();
    preview.clear();
    if (samples.empty()) return true;
    const TBestCodes best = FindOptimalCodes8(tables, samples, progress, cancel);
    if (best.Cancelled) return false;
    preview.resize(samples.size());
    std::int8_t value = samples[0];
    std::int8_t step = 0;
    stream.push_back(static_cast<std::uint8_t>(value));
    preview[0] = static_cast<std::uint8_t>(value + 128);
    for (std::size_t k = 0; k < best.Codes.size(); ++k) {
        value = Reconstruct8(tables, value, step, best.Codes[k]);
        step = AdaptStepIndex(tables, step, best.Codes[k] / 2);
        preview[k + 1] = static_cast<std::uint8_t>(value + 128);
    }
    PackCodes(tables, best.Codes, step, stream);
    return true;
}

bool EncodeAdpcmBest9(const TCodecTables& tables, std::span<const std::int16_t> samples,
                      std::vector<std::uint8_t>& stream, std::vector<std::int16_t>& preview,
                      const TProgressFn& progress, const std::atomic<bool>* cancel) {
    stream.clear();
    preview.clear();
    if (samples.empty()) return true;
    const TBestCodes best = FindOptimalCodes9(tables, samples, progress, cancel);
    if (best.Cancelled) return false;
    preview.resize(samples.size());
    const std::int8_t first = FirstSample9(samples[0]);
    std::int16_t value = static_cast<std::int16_t>(first * 256);
    std::int8_t step = 0;
    stream.push_back(0x81);
    stream.push_back(static_cast<std::uint8_t>(first));
    preview[0] = value;
    for (std::size_t k = 0; k < best.Codes.size(); ++k) {
        // The search keeps every value within the 16-bit range.
        value = static_cast<std::int16_t>(Reconstruct9(tables, value, step, best.Codes[k]));
        step = AdaptStepIndex(tables, step, best.Codes[k] / 2);
        preview[k + 1] = value;
    }
    PackCodes(tables, best.Codes, step, stream);
    return true;
}
