#pragma once
// The listening panel's work for one entry, block by block: the source lane
// read from the file, then the coding, with what the chip plays, its
// difference from the source and the figures made as the blocks come out.
// The lanes' samples go to sample stores (scratch files), so memory holds
// their summaries only, whatever the entry's length.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "core/conversion/ConversionJob.h"
#include "core/listening/SampleStore.h"
#include "core/conversion/SignalStats.h"
#include "core/listening/WaveSummary.h"

struct TListeningLane {
    std::shared_ptr<const TSampleStore> Samples;
    TWaveSummary Summary;        // of the frames held so far
    std::size_t TotalFrames = 0; // once complete
    int Channels = 1;
    int SampleRate = 0;
    // The file's sound as read, before its preparation: shown while it is
    // prepared, never the source the chip is compared with.
    bool AsRead = false;
    bool Complete() const { return Summary.Frames >= TotalFrames; }
};

struct TListeningOutcome {
    bool Cancelled = false;
    std::optional<TFailure> Failure;      // the coding failed
    std::optional<TListeningLane> Source; // when this pump made it (no known source was given)
    TListeningLane Chip;                  // no frames: nothing to play
    TWaveSummary Difference;              // of chip - source, frame by frame
    TSignalStats Stats;                   // the chip against the source, as the command line reports it
    std::uint64_t BinarySize = 0;
};

struct TListeningPumpHooks {
    // The source lane as far as it is read, soon after the start, now and
    // then while it grows and once complete; called on the pump's thread.
    // A prepared entry's lane comes as read first, then prepared, complete.
    std::function<void(const TListeningLane&)> SourceGrew;
};

// Codes the job in memory (nothing is written) and makes the lanes. A known
// source is the complete source lane of an earlier pump of the same source:
// it is not read again. The job's Cancel and Progress are heeded.
TListeningOutcome RunListeningPump(const TConversionJob& job, const TListeningLane* knownSource,
                                   const TListeningPumpHooks& hooks);
