/*
 * Loads a file's samples and widens them to 32 bits from whichever of the two buffers the
 * resolution selects. The result is written only after loading has succeeded, so a failed call
 * leaves the caller's samples as they were.
 */
#include "cli/WorkSamples.h"

#include <algorithm>

#include "audio/SampleLoader.h"
#include "core/ConversionContext.h"

bool LoadWorkSamples(const std::string& path, int resolution, TWorkSamples& out,
                     TConversionHost& host) {
    TWaveHeader header{};
    std::optional<TSourceFile> source = ReadWaveHeader(path, header, host);
    if (!source) return false;
    // Must come before LoadSamples, which is handed the header: a file without a wave header is
    // loaded as raw data and not refused.
    if (!IsWaveHeader(header)) header.FormatTag = kFormatTagRaw; // as the run does
    TConversionContext context;
    if (!LoadSamples(context, *source, header, resolution, host)) return false;
    // A negative count is raised to 0 first, since the cast would turn it into a huge one. The
    // copies below are also held to the buffer's size: a count of 1000 with 900 values held copies
    // 900.
    const std::size_t count = static_cast<std::size_t>(std::max(context.SampleCount, 0));
    out.Header = header;
    out.Values.clear();
    if (resolution == 8)
        out.Values.assign(context.Samples8.begin(),
                          context.Samples8.begin() + std::min(count, context.Samples8.size()));
    else
        out.Values.assign(context.Samples16.begin(),
                          context.Samples16.begin() + std::min(count, context.Samples16.size()));
    return true;
}
