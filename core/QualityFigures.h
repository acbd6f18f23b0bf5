#pragma once
#include <cstdint>
#include <string>

#include "core/AWeighting.h"
#include "core/SignalStats.h"

// How good a conversion sounds, beyond the whole file's SNR: its worst stretch
// and its error as the ear weighs it.
struct TQualityFigures {
    TSignalStats Whole;
    // The lowest SNR of any 20 ms stretch that is not near silence (below
    // -50 dB of full scale); the whole file's when every stretch is.
    double WorstSegmentSnrDb = 0;
    // Signal and error both through the A weighting.
    double AWeightedSnrDb = 0;
};

// The figures gathered pair by pair, for signals never held whole.
class TQualityAccumulator {
public:
    // fullScale: the largest magnitude a sample can have (128 for 8-bit, 32768
    // for 16-bit). A rate of 0 (unknown) is taken as 8000 Hz.
    TQualityAccumulator(std::uint32_t sampleRate, double fullScale);
    void Add(std::int64_t source, std::int64_t decoded);
    TQualityFigures Result() const;

private:
    TQualityAccumulator(std::uint32_t sampleRate, double fullScale, int);
    struct TSums {
        double Signal = 0, Noise = 0;
        std::uint64_t Count = 0;
    };
    void Close(const TSums& segment);

    TSignalAccumulator Whole;
    TAWeightingFilter SourceWeighting;
    TAWeightingFilter ErrorWeighting;
    double WeightedSignal = 0, WeightedNoise = 0;
    std::uint64_t SegmentLength;
    double QuietPower;
    TSums Current, Last; // a stretch shorter than 20 ms at the end joins the one before
    bool HaveLast = false;
    double Worst;
    bool AnyLoud = false;
};

// "worst 20 ms 18.20 dB, A-weighted 25.10 dB"
std::string FormatQualityFigures(const TQualityFigures& figures);
