#include "codec/Decoder.h"

#include <algorithm>

namespace {

// Plays the code area the way the chip does. The search never picks a
// subtracting magnitude-0 code on a row where magnitude 0 reconstructs nothing
// (the adding code ties and comes first), so the first such code is the end
// marker's last nibble.
template <class TApply>
void PlayCodes(const TCodecTables& tables, std::span<const std::uint8_t> codes,
               TDecodedStream& out, TApply apply)
{
    std::int8_t stepIndex = 0;
    for (const std::uint8_t byte : codes) {
        for (const int nibble : {byte & 0x0F, byte >> 4}) {
            const int magnitude = nibble & 7;
            const bool subtract = (nibble & 8) != 0;
            if (magnitude == 0 && subtract && tables.LevelTable[stepIndex][0] == 0) {
                out.EndFound = true;
                return;
            }
            apply(stepIndex, magnitude * 2 + (subtract ? 1 : 0));
            stepIndex = AdaptStepIndex(tables, stepIndex, magnitude);
        }
    }
}

} // namespace

TDecodedStream DecodeAdpcmStream(std::span<const std::uint8_t> stream, int resolution)
{
    TDecodedStream out;
    if (resolution == 8) {
        if (stream.empty()) {
            out.Valid = false;
            return out;
        }
        const TCodecTables& tables = kCodecTables8;
        std::int8_t value = static_cast<std::int8_t>(stream[0]);
        out.Samples.push_back(value);
        PlayCodes(tables, stream.subspan(1), out, [&](std::int8_t stepIndex, int code) {
            value = Reconstruct8(tables, value, stepIndex, code);
            out.Samples.push_back(value);
        });
        return out;
    }
    if (resolution == 9) {
        if (stream.size() < 2 || stream[0] != 0x81) {
            out.Valid = false;
            return out;
        }
        const TCodecTables& tables = kCodecTables9;
        std::int16_t value = static_cast<std::int16_t>(static_cast<std::int8_t>(stream[1]) * 256);
        out.Samples.push_back(value);
        PlayCodes(tables, stream.subspan(2), out, [&](std::int8_t stepIndex, int code) {
            // The search never leaves the range, but the end marker's nibbles
            // after the last sample may step past it; hold the value at the
            // nearest 9-bit level rather than let it wrap.
            const std::int32_t next = Reconstruct9(tables, value, stepIndex, code);
            value = static_cast<std::int16_t>(std::clamp(next, -32768, 32640));
            out.Samples.push_back(value);
        });
        return out;
    }
    out.Valid = false;
    return out;
}
