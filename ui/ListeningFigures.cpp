/*
 * Bundles comparison, size and duration into one record, from raw samples or from statistics
 * already gathered, and formats it as a line.
 */
#include "ui/ListeningFigures.h"

#include <algorithm>
#include <cstdio>

TListeningFigures ComputeListeningFigures(std::span<const std::int32_t> source, std::span<const std::int32_t> played,
                                          std::size_t outputBytes, int sampleRate, int channels) {
    TListeningFigures figures;
    // The min also keeps first() within bounds when played is the shorter span.
    figures.Stats = CompareSignals(source, played.first(std::min(played.size(), source.size())));
    figures.OutputBytes = outputBytes;
    // Samples of all channels are counted together: 16000 samples in 2 channels at 8000 Hz give
    // 8000 frames, 1 s. A zero rate or channel count leaves 0 instead of dividing by zero.
    if (sampleRate > 0 && channels > 0)
        figures.DurationSeconds = static_cast<double>(source.size() / static_cast<std::size_t>(channels)) / sampleRate;
    return figures;
}

TListeningFigures ListeningFiguresOf(const TSignalStats& stats, std::size_t outputBytes, std::size_t frames,
                                     int sampleRate) {
    TListeningFigures figures;
    figures.Stats = stats;
    figures.OutputBytes = outputBytes;
    if (sampleRate > 0) figures.DurationSeconds = static_cast<double>(frames) / sampleRate;
    return figures;
}

std::string FormatListeningFigures(const TListeningFigures& figures) {
    char tail[96];
    std::snprintf(tail, sizeof tail, " \u00b7 %zu bytes \u00b7 %.3f s", figures.OutputBytes, figures.DurationSeconds);
    return FormatSignalStats(figures.Stats) + tail;
}
