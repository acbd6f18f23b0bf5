// Arbitrary bytes as a source, straight from memory: the reader, the loader at
// both resolutions, both encoders, and the decoder as the oracle of every
// stream written.
#include <cstdlib>
#include <span>
#include <string>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"

namespace {

// The search is exhaustive per sample; a cap keeps every input fast.
constexpr std::size_t kMaxSamples = 2048;

template <typename Sample, typename Preview>
void CheckRoundTrip(const std::vector<std::uint8_t>& stream, const std::vector<Preview>& preview, int resolution,
                    std::size_t count) {
    const TDecodedStream decoded = DecodeAdpcmStream(stream, resolution);
    if (!decoded.Valid || !decoded.EndFound || decoded.Samples.size() < count) std::abort();
    for (std::size_t i = 0; i < count; ++i) {
        const int expected = resolution == 8 ? static_cast<int>(preview[i]) - 128 : static_cast<int>(preview[i]);
        if (decoded.Samples[i] != expected) std::abort();
    }
}

void Convert(const std::uint8_t* data, std::size_t size, int resolution, int depth) {
    TMemorySource source(std::span<const std::uint8_t>(data, size));
    TWaveHeader header{};
    const TSourceLayout layout = ReadWaveHeader(source, header);
    if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw;
    TWorkSamples samples;
    if (LoadSamples(source, layout, header, resolution, samples) != TLoadError::None) return;
    if (samples.Count(resolution) > size) std::abort();
    const std::size_t count = std::min<std::size_t>(samples.Count(resolution), kMaxSamples);
    if (count == 0) return;
    std::vector<std::uint8_t> stream;
    if (resolution == 8) {
        std::vector<std::uint8_t> preview;
        EncodeAdpcm8(kCodecTables8, std::span(samples.Samples8.data(), count), depth, stream, preview, {});
        CheckRoundTrip<std::int8_t>(stream, preview, 8, count);
    } else {
        std::vector<std::int16_t> preview;
        EncodeAdpcm9(kCodecTables9, std::span(samples.Samples16.data(), count), depth, stream, preview, {});
        CheckRoundTrip<std::int16_t>(stream, preview, 9, count);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the search depth so both modes are covered.
    const int depth = size ? 1 + (data[0] & 1) : 1;
    Convert(data, size, 8, depth);
    Convert(data, size, 9, depth);
    return 0;
}
