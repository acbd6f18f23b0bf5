#include "codec/Decoder.h"

#include <optional>

#include "codec/Resolution.h"
#include "codec/StreamParts.h"

namespace {

// Plays the code area the way the chip does. The search never picks a
// subtracting magnitude-0 code on a row where magnitude 0 reconstructs nothing
// (the adding code ties and comes first), so the first such code is the end
// marker's last nibble.
template <class R> TDecodedStream Decode(std::span<const std::uint8_t> stream) {
    TDecodedStream out;
    const std::optional<typename R::TSample> first = R::ReadLead(stream);
    if (!first) {
        out.Valid = false;
        return out;
    }
    const TCodecTables& tables = R::Tables();
    typename R::TSample value = *first;
    out.Samples.push_back(value);
    std::int8_t stepIndex = 0;
    for (const std::uint8_t byte : stream.subspan(R::LeadLength)) {
        for (const int nibble : {byte & 0x0F, byte >> 4}) {
            if (nibble == kEndNibble && tables.LevelTable[stepIndex][0] == 0) {
                out.EndFound = true;
                return out;
            }
            const int magnitude = nibble & 7;
            const int code = magnitude * 2 + (nibble >> 3);
            // The search never leaves the range, but the end marker's nibbles
            // after the last sample may step past it at 9 bits.
            value = R::Played(Reconstruct<R>(tables, value, stepIndex, code));
            out.Samples.push_back(value);
            stepIndex = AdaptStepIndex(tables, stepIndex, magnitude);
        }
    }
    return out;
}

} // namespace

TDecodedStream DecodeAdpcmStream(std::span<const std::uint8_t> stream, int resolution) {
    if (resolution == 8) return Decode<TResolution8>(stream);
    if (resolution == 9) return Decode<TResolution9>(stream);
    TDecodedStream out;
    out.Valid = false;
    return out;
}
