/*
 * Checks the given options against each other in a fixed order and returns the text of the first
 * conflict found.
 */
#include "cli/ConvertUsage.h"

#include "core/Messages.h"

std::optional<std::string> ConvertUsageProblem(const TConvertOptions& options) {
    const TSoundOptions& given = options.Given;
    // An unset optional never equals a value, so a format left out counts as not PCM.
    const bool pcm = given.Format == TOutputFormat::Pcm;
    const bool cArray = given.CArray.value_or(false);
    if (pcm && given.Preview.value_or(false)) return kPreviewNeedsAdpcmText;
    if (pcm && options.Report) return kReportNeedsAdpcmText;
    if (cArray && given.NoListing.value_or(false))
        return kCArrayNeedsListingText;
    if (cArray && pcm && given.Resolution == TResolution::Bits9)
        return kCArrayNoPcm9ListingText;
    return std::nullopt;
}
