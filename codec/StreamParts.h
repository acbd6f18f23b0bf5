#pragma once
// The pieces of a stream that do not depend on the resolution: nibble packing,
// the end marker and the progress figure. Shared by the encoders and the
// decoder so that each rule exists once.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "codec/CodecTables.h"
#include "codec/Encoder.h"

// Two codes per byte, the earlier one in the low half.
class TNibblePacker {
public:
    explicit TNibblePacker(std::vector<std::uint8_t>& out) : Out(out) {}

    void Put(std::uint8_t nibble) {
        if (Held) {
            Out.push_back(static_cast<std::uint8_t>(nibble << 4 | HeldNibble));
            Held = false;
        } else {
            HeldNibble = nibble;
            Held = true;
        }
    }

    // A lone last nibble goes out with zero in the high half.
    void Flush() {
        if (Held) Out.push_back(HeldNibble);
        Held = false;
    }

private:
    std::vector<std::uint8_t>& Out;
    bool Held = false;
    std::uint8_t HeldNibble = 0;
};

// The stored form of a SearchCode: magnitude in bits 0..2, bit 3 subtracts.
inline std::uint8_t NibbleOf(int searchCode) {
    return static_cast<std::uint8_t>(searchCode / 2 + 8 * (searchCode % 2));
}

inline constexpr std::uint8_t kEndNibble = 8; // magnitude 0, subtract

// Tables far from ours could keep the marker from ever reaching a row whose
// magnitude-0 level is 0; with ours it is at most 23 nibbles long.
inline constexpr int kMaxEndMarkerLength = 32;

// The chip stops at a subtracting magnitude-0 code that changes nothing, a code
// the search never picks (the adding one ties and comes first). Walk the
// StepIndex down with such codes until one lands on a row where it is a no-op.
template <class TPut> void WalkEndMarker(const TCodecTables& tables, std::int8_t stepIndex, TPut put) {
    std::int8_t row = stepIndex;
    for (int n = 0; n < kMaxEndMarkerLength; ++n) {
        put();
        if (tables.LevelTable[row][0] == 0) return;
        row = AdaptStepIndex(tables, row, 0);
    }
}

inline std::size_t StreamCapacity(std::size_t sampleCount, std::size_t leadBytes) {
    return leadBytes + (sampleCount - 1 + kMaxEndMarkerLength + 1) / 2;
}

