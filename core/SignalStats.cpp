/*
 * Measures how far decoded samples lie from their source and puts the figures into one line of
 * text. CompareSignals gathers sums in a single pass and derives the mean and the ratio from them;
 * FormatSignalStats only prints the result.
 */
#include "core/SignalStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

TSignalStats CompareSignals(std::span<const std::int32_t> source, std::span<const std::int32_t> decoded) {
    TSignalStats stats;
    stats.Count = std::min(source.size(), decoded.size());
    // Exact integer sums: 16-bit squares over 2^31 samples still fit in 64 bits.
    std::int64_t signalPower = 0;
    std::int64_t noisePower = 0;
    std::int64_t errorSum = 0;
    for (std::size_t i = 0; i < stats.Count; ++i) {
        const std::int64_t s = source[i];
        // Widened before the subtraction, as the difference of two 32-bit values may not fit in 32
        // bits.
        const std::int64_t e = std::llabs(static_cast<std::int64_t>(decoded[i]) - s);
        signalPower += s * s;
        noisePower += e * e;
        errorSum += e;
        stats.PeakError = std::max(stats.PeakError, e);
    }
    if (stats.Count > 0) stats.MeanError = static_cast<double>(errorSum) / static_cast<double>(stats.Count);
    // Tested first, so silence decoded as silence, and empty input too, give +inf. Source {3, 4}
    // against {3, 3} has powers 25 and 1, about 13.98 dB.
    if (noisePower == 0)
        stats.SignalToNoiseDb = std::numeric_limits<double>::infinity();
    else if (signalPower == 0)
        stats.SignalToNoiseDb = -std::numeric_limits<double>::infinity();
    else
        stats.SignalToNoiseDb = 10.0 * std::log10(static_cast<double>(signalPower) / static_cast<double>(noisePower));
    return stats;
}

std::string FormatSignalStats(const TSignalStats& stats) {
    char snr[32];
    // The C library may print infinity as "inf" or "infinity"; this fixes the spelling.
    if (std::isinf(stats.SignalToNoiseDb))
        std::snprintf(snr, sizeof snr, "%s", stats.SignalToNoiseDb > 0 ? "inf" : "-inf");
    else
        std::snprintf(snr, sizeof snr, "%.2f", stats.SignalToNoiseDb);
    char text[160];
    std::snprintf(text, sizeof text, "SNR %s dB, peak error %lld, mean error %.3f (%zu samples)", snr,
                  static_cast<long long>(stats.PeakError), stats.MeanError, stats.Count);
    return text;
}
