/*
 * Judges each output a sound itself asks for against the settings it ends with after merging,
 * giving at most one problem per key, preview before c-array.
 */
#include "core/sets/SetOptionChecks.h"

#include "core/messages/Messages.h"

std::vector<TSetProblem> ExcludedOptionProblems(const TSoundSet& set, const TSetSound& sound) {
    const TConversionSettings settings = SoundSettings(set, sound);
    const bool pcm = settings.Format == TOutputFormat::Pcm;
    std::vector<TSetProblem> problems;
    // Points at the key's own line, or at the sound's line when none was recorded for it.
    const auto own = [&](const char* key, const char* text) {
        const auto at = sound.OptionLines.find(key);
        problems.push_back({TSetProblemKind::Malformed, at == sound.OptionLines.end() ? sound.Line : at->second, key,
                            text});
    };
    if (sound.Options.Preview.value_or(false) && pcm) own("preview", kSetPreviewNeedsAdpcmText);
    if (sound.Options.CArray.value_or(false)) {
        if (!settings.ListingEnabled)
            own("c-array", kSetCArrayNeedsListingText);
        else if (pcm && settings.Resolution == TResolution::Bits9)
            own("c-array", kSetCArrayNoPcm9ListingText);
    }
    return problems;
}
