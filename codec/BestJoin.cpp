/*
 * Passes the later part's start costs and first state to the first part's thread through a phase
 * number, without a lock. Begin and End write their field before the release store that announces
 * it, and Until's acquire load lets Wait read it. Wait tests the rows with its own cheapest state,
 * then with the state the later path left from.
 */
#include "codec/BestJoin.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>

TBestJoin::TBestJoin(std::size_t at, std::size_t lead, const std::atomic<bool>* cancel, std::function<void()> report,
                     TSide side)
    : Sample(at), Before(lead), Cancel(cancel), Report(std::move(report)), Recompute(std::move(side)) {}

void TBestJoin::Begin(std::vector<std::uint64_t> costs) {
    Costs = std::move(costs);
    Phase.store(1, std::memory_order_release);
}

void TBestJoin::End(int firstState) {
    First = firstState;
    Phase.store(2, std::memory_order_release);
}

bool TBestJoin::Until(int phase) {
    while (Phase.load(std::memory_order_acquire) < phase) {
        if (Stopping.load(std::memory_order_relaxed) || (Cancel && Cancel->load(std::memory_order_relaxed)))
            return false;
        if (Report) Report();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Ties pass: rows {5, 9} against Costs {2, 6} differ by 3 at both states, so either is accepted.
bool TBestJoin::Least(const std::vector<std::uint64_t>& rows, int state) const {
    auto difference = [&](std::size_t s) {
        return static_cast<std::int64_t>(rows[s]) - static_cast<std::int64_t>(Costs[s]);
    };
    std::int64_t least = std::numeric_limits<std::int64_t>::max();
    for (std::size_t s = 0; s < rows.size(); ++s) least = std::min(least, difference(s));
    return state >= 0 && static_cast<std::size_t>(state) < rows.size() &&
           difference(static_cast<std::size_t>(state)) == least;
}

int TBestJoin::Wait() {
    if (KeptRows.empty()) {
        GiveUp();
        return -1;
    }
    // Before waiting for the later part to end: its path will most likely
    // leave from a state near the cheapest, which must agree already.
    Side = Recompute(KeptRows, Before);
    const auto cheapest = static_cast<int>(std::min_element(Side.begin(), Side.end()) - Side.begin());
    // Costs may be read only once phase 1 is seen; equal sizes keep Least's indexing in range, and
    // a First of -1 fails there.
    if (!Until(1) || Costs.size() != Side.size() || !Least(Side, cheapest) || !Until(2) || !Least(Side, First)) {
        GiveUp();
        return -1;
    }
    return First;
}
