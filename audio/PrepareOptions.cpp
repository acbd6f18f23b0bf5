/*
 * Tests the options in a fixed order and returns the first problem with the value refused, or
 * nothing; Enabled plays no part, so options that are switched off are checked too.
 */
#include "audio/PrepareOptions.h"

#include <cmath>

std::optional<TPrepareOptionsProblem> PrepareOptionsProblem(const TPrepareOptions& options) {
    using enum TPrepareOptionsProblemKind;
    if (options.RateHz != 0 && (options.RateHz < kMinPrepareRateHz || options.RateHz > kMaxPrepareRateHz))
        return TPrepareOptionsProblem{RateOutOfRange, static_cast<double>(options.RateHz)};
    if (options.NormalizeDbfs && options.GainDb) return TPrepareOptionsProblem{NormalizeWithGain};
    // Minus infinity would pass the <= 0.0 test, so isfinite has to refuse it, along with NaN.
    if (options.NormalizeDbfs && !(std::isfinite(*options.NormalizeDbfs) && *options.NormalizeDbfs <= 0.0))
        return TPrepareOptionsProblem{BadNormalizeLevel, *options.NormalizeDbfs};
    if (options.GainDb && !(std::isfinite(*options.GainDb) && std::fabs(*options.GainDb) <= kMaxPrepareGainDb))
        return TPrepareOptionsProblem{BadGain, *options.GainDb};
    if (options.TrimDbfs && !(std::isfinite(*options.TrimDbfs) && *options.TrimDbfs <= 0.0))
        return TPrepareOptionsProblem{BadTrimLevel, *options.TrimDbfs};
    return std::nullopt;
}
