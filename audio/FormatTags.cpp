/*
 * Finds a format tag's name by a walk through a fixed table, so 0x0055 gives "MPEG layer 3"; the
 * result is a string literal, which is not null and not the caller's to free.
 */
#include "audio/FormatTags.h"

#include "base/WaveFormat.h"

namespace {

struct TFormatTagName {
    std::uint16_t Tag;
    const char* Name;
};

constexpr TFormatTagName kFormatTagNames[] = {
    {kFormatTagPcm, "PCM"}, {0x0002, "Microsoft ADPCM"}, {0x0003, "IEEE float"},
    {0x0006, "A-law"},      {0x0007, "mu-law"},          {0x0011, "IMA ADPCM"},
    {0x0031, "GSM 6.10"},   {0x0055, "MPEG layer 3"},    {kFormatTagExtensible, "extensible"},
};

} // namespace

const char* FormatTagName(std::uint16_t tag) {
    for (const TFormatTagName& entry : kFormatTagNames)
        if (entry.Tag == tag) return entry.Name;
    return "unknown";
}
