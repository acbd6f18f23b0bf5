#include "codec/Decoder.h"

#include <optional>

#include "codec/Resolution.h"
#include "codec/StreamParts.h"

namespace {

template <class R>
bool BeginAt(std::span<const std::uint8_t> lead, std::int32_t& value, std::vector<std::int16_t>& played) {
    const std::optional<typename R::TSample> first = R::ReadLead(lead);
    if (!first) return false;
    value = *first;
    played.push_back(static_cast<std::int16_t>(value));
    return true;
}

// The search never picks a subtracting magnitude-0 code on a row where
// magnitude 0 reconstructs nothing (the adding code ties and comes first), so
// the first such code is the end marker's last nibble.
template <class R>
std::size_t Play(std::span<const std::uint8_t> bytes, std::int32_t& value, std::int8_t& stepIndex, bool& ended,
                 std::vector<std::int16_t>& played) {
    const TCodecTables& tables = R::Tables();
    auto current = static_cast<typename R::TSample>(value);
    std::size_t used = 0;
    for (const std::uint8_t byte : bytes) {
        ++used;
        for (const int nibble : {byte & 0x0F, byte >> 4}) {
            if (nibble == kEndNibble && tables.LevelTable[stepIndex][0] == 0) {
                ended = true;
                value = current;
                return used;
            }
            const int magnitude = nibble & 7;
            const int code = magnitude * 2 + (nibble >> 3);
            // The search never leaves the range, but the end marker's nibbles
            // after the last sample may step past it at 9 bits.
            current = R::Played(Reconstruct<R>(tables, current, stepIndex, code));
            played.push_back(current);
            stepIndex = AdaptStepIndex(tables, stepIndex, magnitude);
        }
    }
    value = current;
    return used;
}

} // namespace

std::size_t TAdpcmBlockDecoder::LeadLength() const {
    return Resolution == 8 ? TResolution8::LeadLength : Resolution == 9 ? TResolution9::LeadLength : 0;
}

bool TAdpcmBlockDecoder::Begin(std::span<const std::uint8_t> lead, std::vector<std::int16_t>& played) {
    if (Resolution == 8) return BeginAt<TResolution8>(lead, Value, played);
    if (Resolution == 9) return BeginAt<TResolution9>(lead, Value, played);
    return false;
}

std::size_t TAdpcmBlockDecoder::Add(std::span<const std::uint8_t> bytes, std::vector<std::int16_t>& played) {
    if (EndFound) return 0;
    if (Resolution == 8) return Play<TResolution8>(bytes, Value, StepIndex, EndFound, played);
    return Play<TResolution9>(bytes, Value, StepIndex, EndFound, played);
}

TDecodedStream DecodeAdpcmStream(std::span<const std::uint8_t> stream, int resolution) {
    TDecodedStream out;
    TAdpcmBlockDecoder decoder(resolution);
    const std::size_t lead = decoder.LeadLength();
    if (!decoder.Begin(stream.first(std::min(lead, stream.size())), out.Samples)) {
        out.Valid = false;
        return out;
    }
    decoder.Add(stream.subspan(lead), out.Samples);
    out.EndFound = decoder.Ended();
    return out;
}
