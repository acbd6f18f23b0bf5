#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/WaveSummary.h"

// One signal of the listening panel, immutable once made, shared between the
// view, the player and the worker that made it.
struct TWaveSignal {
    std::vector<std::int32_t> Samples; // interleaved frames
    int Channels = 1;
    int SampleRate = 0;
    int FullScale = 32768; // magnitude of full scale: 128 for 8-bit values
    TWaveSummary Summary;

    std::size_t Frames() const { return Summary.Frames; }
    TRawScan RawScan() const { return RawScanOf(Samples, Channels); }
};

// result - source over the frames both have, for the thin lane under them.
struct TWaveDifference {
    std::shared_ptr<const TWaveSignal> Source;
    std::shared_ptr<const TWaveSignal> Result;
    TWaveSummary Summary;
    std::int32_t PeakMagnitude = 0; // largest |result - source|

    TRawScan RawScan() const;
};

// Builds the summary (a full scan): call it on the worker that made the samples.
std::shared_ptr<const TWaveSignal> MakeWaveSignal(std::vector<std::int32_t> samples, int channels, int sampleRate,
                                                  int fullScale);
// Null when the two differ in channel count or scale.
std::shared_ptr<const TWaveDifference> MakeWaveDifference(std::shared_ptr<const TWaveSignal> source,
                                                          std::shared_ptr<const TWaveSignal> result);
