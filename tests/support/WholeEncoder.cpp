/*
 * Codes a complete buffer by taking one encoder through a single Reserve, Push and Finish. The two
 * public functions only choose the resolution type, which fixes the sample and preview types of
 * the shared template.
 */
#include "support/WholeEncoder.h"

#include "codec/Resolution.h"
#include "codec/StreamEncoder.h"

namespace {

template <class R>
void EncodeWhole(const TCodecTables& tables, std::span<const typename R::TSample> samples, int depth,
                 std::vector<std::uint8_t>& stream, std::vector<typename R::TPreview>& preview,
                 const TProgressFn& progress) {
    TAdpcmEncoder<R> encoder(tables, depth, samples.size(), progress);
    encoder.Reserve(samples.size());
    encoder.Push(samples);
    encoder.Finish();
    // Results are taken only after Finish, and they replace whatever stream and preview held
    // before.
    stream = encoder.TakeBytes();
    preview = encoder.TakePreview();
}

} // namespace

void EncodeAdpcm8(const TCodecTables& tables, std::span<const std::int8_t> samples, int depth,
                  std::vector<std::uint8_t>& stream, std::vector<std::uint8_t>& preview, const TProgressFn& progress) {
    EncodeWhole<TResolution8>(tables, samples, depth, stream, preview, progress);
}

void EncodeAdpcm9(const TCodecTables& tables, std::span<const std::int16_t> samples, int depth,
                  std::vector<std::uint8_t>& stream, std::vector<std::int16_t>& preview, const TProgressFn& progress) {
    EncodeWhole<TResolution9>(tables, samples, depth, stream, preview, progress);
}
