#include "audio/PrepareOptions.h"

#include <cmath>
#include <cstdio>

namespace {

// Beyond this a gain turns any sound into silence or into a square wave.
constexpr double kMaxGainDb = 100.0;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::optional<std::string> PrepareOptionsProblem(const TPrepareOptions& options) {
    if (options.RateHz != 0 && (options.RateHz < kMinPrepareRateHz || options.RateHz > kMaxPrepareRateHz))
        return "The sample rate must lie between " + std::to_string(kMinPrepareRateHz) + " and " +
               std::to_string(kMaxPrepareRateHz) + " Hz.";
    if (options.NormalizeDbfs && options.GainDb) return "Normalisation and a fixed gain can't be combined: choose one.";
    if (options.NormalizeDbfs && !(std::isfinite(*options.NormalizeDbfs) && *options.NormalizeDbfs <= 0.0))
        return "The normalisation level must be a number of dBFS up to 0, not " + Number(*options.NormalizeDbfs) + ".";
    if (options.GainDb && !(std::isfinite(*options.GainDb) && std::fabs(*options.GainDb) <= kMaxGainDb))
        return "The gain must lie between -100 and 100 dB, not " + Number(*options.GainDb) + ".";
    if (options.TrimDbfs && !(std::isfinite(*options.TrimDbfs) && *options.TrimDbfs <= 0.0))
        return "The trim threshold must be a number of dBFS up to 0, not " + Number(*options.TrimDbfs) + ".";
    return std::nullopt;
}
