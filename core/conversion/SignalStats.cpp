/*
 * Turns integer sums of signal and error into figures and text. Comparing whole buffers feeds the
 * same accumulator as adding pairs one by one, so both give equal figures.
 */
#include "core/conversion/SignalStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

TSignalStats TSignalAccumulator::Result() const {
    TSignalStats stats;
    stats.Count = Count;
    stats.PeakError = PeakError;
    if (Count > 0) stats.MeanError = static_cast<double>(ErrorSum) / static_cast<double>(Count);
    // Noise is tested first, so no samples, or silence decoded exactly, gives +inf instead of 0/0.
    // A silent source with errors gives -inf. Otherwise, source 100 decoded as 90 gives 10000/100,
    // which is 20 dB.
    if (NoisePower == 0)
        stats.SignalToNoiseDb = std::numeric_limits<double>::infinity();
    else if (SignalPower == 0)
        stats.SignalToNoiseDb = -std::numeric_limits<double>::infinity();
    else
        stats.SignalToNoiseDb = 10.0 * std::log10(static_cast<double>(SignalPower) / static_cast<double>(NoisePower));
    return stats;
}

TSignalStats CompareSignals(std::span<const std::int32_t> source, std::span<const std::int32_t> decoded) {
    TSignalAccumulator sums;
    const std::size_t count = std::min(source.size(), decoded.size());
    for (std::size_t i = 0; i < count; ++i) sums.Add(source[i], decoded[i]);
    return sums.Result();
}

std::string FormatSignalStats(const TSignalStats& stats) {
    char snr[32];
    // Spelled out because printf may write an infinity as "inf" or "infinity".
    if (std::isinf(stats.SignalToNoiseDb))
        std::snprintf(snr, sizeof snr, "%s", stats.SignalToNoiseDb > 0 ? "inf" : "-inf");
    else
        std::snprintf(snr, sizeof snr, "%.2f", stats.SignalToNoiseDb);
    char text[160];
    std::snprintf(text, sizeof text, "SNR %s dB, peak error %lld, mean error %.3f (%zu samples)", snr,
                  static_cast<long long>(stats.PeakError), stats.MeanError, stats.Count);
    return text;
}
