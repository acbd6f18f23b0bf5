// Arbitrary bytes as a source file: the reader, the loader at both resolutions,
// both encoders, and the decoder as the oracle of every stream written.
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <unistd.h>

#include "audio/SampleLoader.h"
#include "audio/WaveHeader.h"
#include "codec/Decoder.h"
#include "codec/Encoder.h"
#include "fuzz/NullHost.h"

namespace {

// The search is exhaustive per sample; a cap keeps every input fast.
constexpr std::size_t kMaxSamples = 2048;

const std::string& ScratchPath() {
    static const std::string path = "/tmp/zovirava-fuzz-" + std::to_string(getpid()) + ".wav";
    return path;
}

template <typename Sample, typename Preview>
void CheckRoundTrip(const std::vector<std::uint8_t>& stream, const std::vector<Preview>& preview,
                    int resolution, std::size_t count) {
    const TDecodedStream decoded = DecodeAdpcmStream(stream, resolution);
    if (!decoded.Valid || !decoded.EndFound || decoded.Samples.size() < count) std::abort();
    for (std::size_t i = 0; i < count; ++i) {
        const int expected = resolution == 8 ? static_cast<int>(preview[i]) - 128 : static_cast<int>(preview[i]);
        if (decoded.Samples[i] != expected) std::abort();
    }
}

void Convert(const std::uint8_t* data, std::size_t size, int resolution, int depth) {
    TNullHost host;
    TConversionContext context;
    LoadCodecTables(context.Tables, resolution);
    TWaveHeader header{};
    auto source = ReadWaveHeader(ScratchPath(), header, host);
    if (!source) std::abort(); // the file was just written
    if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw;
    if (!LoadSamples(context, *source, header, resolution, host)) return;
    if (context.SampleCount < 0 || static_cast<std::size_t>(context.SampleCount) > size) std::abort();
    const std::size_t count = std::min<std::size_t>(context.SampleCount, kMaxSamples);
    if (count == 0) return;
    std::vector<std::uint8_t> stream;
    if (resolution == 8) {
        if (context.Samples8.size() < count) std::abort();
        EncodeAdpcm8(context.Tables, std::span(context.Samples8.data(), count), depth, stream, context.Preview8, {});
        CheckRoundTrip<std::int8_t>(stream, context.Preview8, 8, count);
    } else {
        if (context.Samples16.size() < count) std::abort();
        EncodeAdpcm9(context.Tables, std::span(context.Samples16.data(), count), depth, stream, context.Preview16, {});
        CheckRoundTrip<std::int16_t>(stream, context.Preview16, 9, count);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    // The first byte picks the search depth so both modes are covered.
    const int depth = size ? 1 + (data[0] & 1) : 1;
    Convert(data, size, 8, depth);
    Convert(data, size, 9, depth);
    return 0;
}
