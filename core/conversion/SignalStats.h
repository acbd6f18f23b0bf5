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

// The same figures gathered pair by pair, for signals never held whole.
class TSignalAccumulator {
public:
    void Add(std::int64_t source, std::int64_t decoded) {
        const std::int64_t e = decoded > source ? decoded - source : source - decoded;
        SignalPower += source * source;
        NoisePower += e * e;
        ErrorSum += e;
        if (e > PeakError) PeakError = e;
        ++Count;
    }
    TSignalStats Result() const;

private:
    // Exact integer sums: 16-bit squares over 2^31 samples still fit in 64 bits.
    std::int64_t SignalPower = 0;
    std::int64_t NoisePower = 0;
    std::int64_t ErrorSum = 0;
    std::int64_t PeakError = 0;
    std::size_t Count = 0;
};

// Compares the first min(source, decoded) samples.
TSignalStats CompareSignals(std::span<const std::int32_t> source, std::span<const std::int32_t> decoded);

// "SNR 23.41 dB, peak error 12, mean error 2.345 (1000 samples)"
std::string FormatSignalStats(const TSignalStats& stats);
