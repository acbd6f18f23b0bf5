/*
 * Tests the conflicts one after another and returns the text for the first, so a command line with
 * several shows one at a time.
 */
#include "cli/ConvertUsage.h"

#include "core/Messages.h"

std::optional<std::string> ConvertUsageProblem(const TConvertOptions& options) {
    const bool pcm = options.Format == "pcm";
    if (pcm && options.Preview) return kPreviewNeedsAdpcmText;
    if (pcm && options.Report) return kReportNeedsAdpcmText;
    if (options.CArray && options.NoListing)
        return kCArrayNeedsListingText;
    if (options.CArray && pcm && options.Resolution == 9)
        return kCArrayNoPcm9ListingText;
    return std::nullopt;
}
