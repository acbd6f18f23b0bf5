#include "cli/ConvertUsage.h"

std::optional<std::string> ConvertUsageProblem(const TConvertOptions& options) {
    const bool pcm = options.Format == "pcm";
    if (pcm && options.Preview) return "--preview needs --format adpcm (a PCM file is what the chip plays)";
    if (pcm && options.Report) return "--report needs --format adpcm";
    if (options.CArray && options.NoListing)
        return "--c-array needs the listing, beside which the header is written: leave out --no-listing";
    if (options.CArray && pcm && options.Resolution == 9)
        return "--c-array needs a listing, and --format pcm --resolution 9 writes none";
    return std::nullopt;
}
