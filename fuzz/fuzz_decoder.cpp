// Arbitrary bytes as a stream of either resolution: the decoder must never
// read outside the stream or produce values outside its resolution's range.
#include <cstdlib>

#include "codec/Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> stream(data, size);
    for (int resolution : {8, 9}) {
        const TDecodedStream decoded = DecodeAdpcmStream(stream, resolution);
        if (decoded.Samples.size() > 2 * size + 1) std::abort();
        for (std::int16_t v : decoded.Samples) {
            if (resolution == 8 && (v < -128 || v > 127)) std::abort();
            if (resolution == 9 && v % 128 != 0) std::abort();
        }
    }
    return 0;
}
