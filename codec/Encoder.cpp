/*
 * Sizes end markers and forms the 9-bit first byte.
 */
#include "codec/Encoder.h"

#include "codec/Resolution.h"
#include "codec/StreamParts.h"

int EndMarkerLength(const TCodecTables& tables, std::int8_t finalStepIndex) {
    int length = 0;
    // PackCodes writes its marker through this same walk, so the lengths agree.
    WalkEndMarker(tables, finalStepIndex, [&] { ++length; });
    return length;
}

std::int8_t FirstSample9(std::int16_t sample) { return TResolution9::FirstByte(sample); }
