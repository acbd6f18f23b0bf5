#pragma once
#include <algorithm>
#include <cstdint>

#include "audio/Prepare.h"

// Thrown between blocks once the caller's flag is set; PrepareSoundFile
// answers it with a Cancelled failure.
struct TPrepareStopped {};

// The preparation's steps as shares of one figure. Each step weighs some
// units: the gathering (decoding, mixing, resampling) two, each pass over
// the gathered sound one, about what they take.
class TPrepareSteps {
public:
    TPrepareSteps(const TPrepareControl& control, int units) : Given(control), Units(std::max(units, 1)) {}

    // The next step begins, weighing weight units.
    void Begin(int weight) {
        Base += Weight;
        Weight = weight;
    }
    // Between blocks: stops when asked, else reports done of total of the
    // current step (nothing of it when total is unknown).
    void At(std::uint64_t done, std::uint64_t total) {
        if (Given.Cancel && Given.Cancel->load(std::memory_order_relaxed)) throw TPrepareStopped{};
        if (!Given.Progress) return;
        const std::uint64_t part = total ? std::min(done, total) * 100 * static_cast<std::uint64_t>(Weight) / total : 0;
        const int percent = static_cast<int>(std::min<std::uint64_t>((Base * 100 + part) / Units, 100));
        if (percent <= Sent) return;
        Sent = percent;
        Given.Progress(percent);
    }
    const TPrepareControl& Control() const { return Given; }
    // All steps are done.
    void End() {
        Base = Units;
        Weight = 0;
        At(0, 0);
    }

private:
    const TPrepareControl& Given;
    int Units;
    int Base = 0;
    int Weight = 0;
    int Sent = -1;
};
