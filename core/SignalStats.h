#pragma once
#include <cstdint>
#include <span>
#include <string>

// How far a decoded signal lies from its source, sample by sample, in the
// scale of the values given.
struct TSignalStats {
    std::size_t Count = 0;      // samples compared
    double SignalToNoiseDb = 0; // +inf when there is no error
    std::int64_t PeakError = 0; // largest absolute difference
    double MeanError = 0;       // mean absolute difference
};

// Compares the first min(source, decoded) samples.
TSignalStats CompareSignals(std::span<const std::int32_t> source, std::span<const std::int32_t> decoded);

// "SNR 23.41 dB, peak error 12, mean error 2.345 (1000 samples)"
std::string FormatSignalStats(const TSignalStats& stats);
