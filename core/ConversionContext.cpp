#include "core/ConversionContext.h"

void TConversionContext::ReleaseBuffers() {
    // swap with empties so the memory really goes back
    std::vector<std::int8_t>().swap(Samples8);
    std::vector<std::int16_t>().swap(Samples16);
    std::vector<std::uint8_t>().swap(Preview8);
    std::vector<std::int16_t>().swap(Preview16);
    SampleCount = 0;
}
