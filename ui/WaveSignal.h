#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/listening/ListeningPump.h"
#include "core/listening/SampleStore.h"
#include "core/listening/WaveSummary.h"

// One signal of the listening panel, immutable once made, shared between the
// view, the player and the worker that made it. Its samples stay in their
// store (a scratch file for an entry of any length) and are read as needed;
// a source lane still being read has a summary of what is there so far.
struct TWaveSignal {
    std::shared_ptr<const TSampleStore> Samples; // interleaved frames
    int Channels = 1;
    int SampleRate = 0;
    int FullScale = 32768; // magnitude of full scale: 128 for 8-bit values
    TWaveSummary Summary;  // of the frames summarised so far
    std::size_t TotalFrames = 0;
    bool AsRead = false; // a prepared file's sound before its preparation

    std::size_t Frames() const { return TotalFrames; }
    bool Complete() const { return Summary.Frames >= TotalFrames; }
    TRawScan RawScan() const { return StoreRawScan(Samples, Channels); }
    // Interleaved samples of frames first on; beyond those held, zeros.
    void ReadFrames(std::size_t first, std::span<std::int32_t> into) const {
        Samples->Read(first * static_cast<std::size_t>(Channels), into);
    }
};

// result - source over the frames both have, for the thin lane under them.
struct TWaveDifference {
    std::shared_ptr<const TWaveSignal> Source;
    std::shared_ptr<const TWaveSignal> Result;
    TWaveSummary Summary;
    std::int32_t PeakMagnitude = 0; // largest |result - source|

    TRawScan RawScan() const { return StoreDifferenceScan(Source->Samples, Result->Samples, Source->Channels); }
};

// Holds the samples in memory and builds the summary (a full scan): for short
// signals, made on the worker that has them.
std::shared_ptr<const TWaveSignal> MakeWaveSignal(std::vector<std::int32_t> samples, int channels, int sampleRate,
                                                  int fullScale);
// A lane the listening pump made, as it stands.
std::shared_ptr<const TWaveSignal> MakeWaveSignal(TListeningLane lane, int fullScale);
// Null when the two differ in channel count or scale. Without a summary (the
// pump's, taken over), it is built reading both signals.
std::shared_ptr<const TWaveDifference> MakeWaveDifference(std::shared_ptr<const TWaveSignal> source,
                                                          std::shared_ptr<const TWaveSignal> result,
                                                          TWaveSummary* summary = nullptr);
