#pragma once
// Where the two parts of a file split in time meet (codec/BestSplit.h). The
// later part's thread leaves here the cost row it guessed for its first
// sample, then the state its path leaves that sample from; the first part's
// pass, arriving at that sample, waits for them and finds whether its own
// row agrees with the guess. Its own row there leaves far states out, so it
// is computed again over the last Lead samples with every state (Side).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TBestJoin {
public:
    using TSide = std::function<std::vector<std::uint64_t>(const std::vector<std::uint64_t>&, std::size_t)>;

    // at: the later part's first sample. cancel: the caller's Stop. report:
    // called every few milliseconds while the first part waits. side(rows,
    // lead): the costs at `at` from `rows` lead samples before (at most
    // `lead` here), every state computed.
    TBestJoin(std::size_t at, std::size_t lead, const std::atomic<bool>* cancel, std::function<void()> report,
              TSide side);

    std::size_t At() const { return Sample; }
    std::size_t Lead() const { return Before; }

    // The later part's side: its start costs (one per state), set once before
    // its search; then the state its certified path leaves the first sample
    // from, -1 when it has none. Stop: polled by its search.
    void Begin(std::vector<std::uint64_t> costs);
    void End(int firstState);
    const std::vector<std::uint64_t>& StartCosts() const { return Costs; }
    const std::atomic<bool>* Stop() const { return &Stopping; }
    // The later part is no longer wanted: it stops soon.
    void GiveUp() { Stopping.store(true, std::memory_order_relaxed); }

    // The first part's side. rows: its costs `lead` samples before At, each
    // state's a lower bound of its true cost less one constant. Returns the
    // state the path is to cross At in, or -1 when the parts cannot be joined
    // (the rows do not agree, the later part failed, or the search was
    // stopped); then Cost: that state's cost at At, every state computed
    // from `rows`, in their units.
    int Wait(const std::vector<std::uint64_t>& rows, std::size_t lead);
    std::uint64_t Cost() const { return Side[static_cast<std::size_t>(First)]; }

private:
    bool Until(int phase);
    // Whether `state` has the smallest difference between the first part's
    // cost and the later part's start cost.
    bool Least(const std::vector<std::uint64_t>& rows, int state) const;

    std::size_t Sample;
    std::size_t Before;
    const std::atomic<bool>* Cancel;
    std::function<void()> Report;
    TSide Recompute;
    std::vector<std::uint64_t> Side;
    std::vector<std::uint64_t> Costs; // written before Phase 1, read after
    int First = -1;                   // written before Phase 2, read after
    std::atomic<int> Phase{0};        // 0: warming up; 1: searching; 2: done
    std::atomic<bool> Stopping{false};
};
