#pragma once
// Progress and cancelling of the exact search.
#include <algorithm>
#include <atomic>
#include <cstdint>

#include "codec/Progress.h"

// Progress over phases of unknown number, moved by every sample stepped over,
// the ones searched again included. Each phase spreads what is left of the
// figure over the samples it has yet to reach first; a sample searched again
// moves it by the share such a sample has had of the phase's work so far, so
// the figure keeps moving through a rollback without running ahead of the
// samples still to come. It never goes back, and stays below 100 until the
// search is done.
class TBestProgress {
public:
    TBestProgress(const TProgressFn& progress, const std::atomic<bool>* cancel) : Reporter(progress), Cancel(cancel) {}

    // A phase that will reach `samples` samples for the first time. A hundredth
    // of what is left stays for work no phase foresees (a pass again, a
    // wider pass), so that it too moves the figure.
    void BeginPhase(std::uint64_t samples) {
        Top = Share + (1.0 - Share) * 0.99;
        Left = std::max<std::uint64_t>(samples, 1);
        Fresh = 0;
        Again = 0;
    }
    // A sample reached for the first time in the phase; false when the caller
    // should stop. The flag is polled every 64 samples (a few milliseconds).
    bool Step() {
        Share += (Top - Share) / static_cast<double>(Left);
        if (Left > 1) --Left;
        ++Fresh;
        return Counted();
    }
    // A sample searched again. The samples left will likely cost as many
    // steps each as the ones before, so one such step is worth that much less.
    bool Repeat() {
        ++Again;
        const double perSample =
            static_cast<double>(Fresh + Again) / static_cast<double>(std::max<std::uint64_t>(Fresh, 1));
        Share += (Top - Share) / (static_cast<double>(Left) * perSample);
        return Counted();
    }
    bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }
    void Finish() { Reporter.Send(100); }
    // Samples stepped over so far, in every phase (for tests).
    std::uint64_t Steps() const { return Total; }

private:
    bool Counted() {
        Reporter.Send(std::min(99, static_cast<int>(Share * 100.0)));
        if (++Total % 64 != 0) return true;
        return !Cancelled();
    }

    TProgressReporter Reporter;
    const std::atomic<bool>* Cancel;
    double Share = 0;  // of the whole figure, 0..1
    double Top = 0.99; // where the phase's last new sample leaves it
    std::uint64_t Left = 1;
    std::uint64_t Fresh = 0;
    std::uint64_t Again = 0;
    std::uint64_t Total = 0;
};
