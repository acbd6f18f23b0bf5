// Arbitrary bytes as a source, straight from memory: the reader, the loader at
// both resolutions, both encoders, and the decoder as the oracle of every
// stream written; then the block-wise conversion of the same bytes in memory
// in every format, whose result must agree with itself.
#include <cstdlib>
#include <span>
#include <string>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "support/WholeEncoder.h"
#include "core/conversion/ConvertFile.h"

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

// The conversion as a run makes it, in memory: as many played samples as work
// samples, figures over all of them, and the binary's size as its format says.
void ConvertJob(const std::uint8_t* data, std::size_t size, TOutputFormat format, int resolution, int depth) {
    TConversionJob job;
    job.SourcePath = "fuzz.wav";
    job.SourceName = "fuzz.wav";
    job.Format = format;
    job.Resolution = resolution;
    job.Mode = depth == 1 ? TCodingMode::Fast : TCodingMode::Normal;
    job.InMemoryOnly = true;
    job.KeepSamples = true;
    job.MeasureError = true;
    TOpenedSource source;
    source.Reader = std::make_unique<TMemorySource>(std::span<const std::uint8_t>(data, size));
    source.Layout = ReadWaveHeader(*source.Reader, source.Header);
    TOutputFile nothing;
    const TConversionResult result = ConvertOpenedSource(job, source, nothing);
    if (result.Failed()) return;
    const std::size_t n = result.WorkSamples.size();
    if (n > size || result.PlayedSamples.size() != n || !result.Stats || result.Stats->Count != n) std::abort();
    if (format == TOutputFormat::Pcm && result.BinarySize != (resolution == 8 ? n + 3 : 44 + 2 * n)) std::abort();
    if (format == TOutputFormat::Adpcm && result.BinarySize < (resolution == 8 ? 1u : 2u) + (n - 1) / 2) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the search depth so both modes are covered.
    const int depth = size ? 1 + (data[0] & 1) : 1;
    Convert(data, size, 8, depth);
    Convert(data, size, 9, depth);
    if (size <= 4 * kMaxSamples)
        for (int resolution : {8, 9}) {
            ConvertJob(data, size, TOutputFormat::Adpcm, resolution, depth);
            ConvertJob(data, size, TOutputFormat::Pcm, resolution, depth);
        }
    return 0;
}
