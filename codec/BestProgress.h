#pragma once
// Progress and cancelling of the exact search.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "codec/Progress.h"

// Progress over phases of unknown number: each phase spreads over what is
// left of 0..100, so the figure never goes back.
class TBestProgress {
public:
    TBestProgress(const TProgressFn& progress, const std::atomic<bool>* cancel) : Reporter(progress), Cancel(cancel) {}

    void BeginPhase(std::uint64_t units) {
        Start = std::max(Reporter.Last(), 0);
        Units = std::max<std::uint64_t>(units, 1);
        Done = 0;
    }
    // Counts one unit; false when the caller should stop. Polls the flag and
    // the figure every 64 units (a few milliseconds of work).
    bool Step() {
        if (++Done % 64 != 0) return true;
        Report();
        return !(Cancel && Cancel->load(std::memory_order_relaxed));
    }
    // Work that moves no figure: only polls the flag every 64 calls.
    bool Poll() {
        if (++Polls % 64 != 0) return true;
        return !Cancelled();
    }
    bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }
    void Finish() {
        Done = Units;
        Report();
    }

private:
    void Report() {
        const std::uint64_t done = std::min(Done, Units);
        Reporter.Send(Start + static_cast<int>((100 - Start) * done / Units));
    }

    TProgressReporter Reporter;
    const std::atomic<bool>* Cancel;
    int Start = 0;
    std::uint64_t Units = 1;
    std::uint64_t Done = 0;
    std::uint64_t Polls = 0;
};
