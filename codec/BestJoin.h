#pragma once
// Where the two parts of a file split in time meet (codec/BestSplit.h). The
// later part's thread leaves here the cost row it guessed for its first
// sample, then the state its path leaves that sample from; the first part's
// pass, arriving at that sample, waits for them and finds whether its own
// row agrees with the guess. Its own row there leaves far states out, so it
// is computed again with every state (Side) from the row it kept Lead
// samples before. The later part's thread starts only once the first part
// has its search's memory, so that a file too big for memory fails as it
// would on one thread, leaving nothing of a second thread behind.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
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
    // The later part has ended (and given back what its search held).
    bool Ended() const { return Phase.load(std::memory_order_acquire) == 2; }
    // The first part goes on alone: the later part is given up or ended
    // without a path.
    bool Alone() const { return Stopping.load(std::memory_order_relaxed) || (Ended() && First < 0); }

    // The first part's side. Once its search holds its memory: starts the
    // later part (start, given once, runs here, on the first call only).
    void OnAllocated(std::function<void()> start) { Start = std::move(start); }
    void Allocated() {
        if (Start) std::exchange(Start, nullptr)();
    }
    // At At - Lead: its costs there, each state's a lower bound of its true
    // cost less one constant, and the offset they are counted from (a
    // stretch searched again keeps them again).
    void Keep(std::vector<std::uint64_t> rows, std::uint64_t offset) {
        KeptRows = std::move(rows);
        KeptOffset = offset;
    }
    // At At: the state the path is to cross At in, or -1 when the parts
    // cannot be joined (the rows do not agree, the later part failed, or the
    // search was stopped); then Cost: that state's cost at At, every state
    // computed from the kept row, with its offset.
    int Wait();
    std::uint64_t Cost() const { return KeptOffset + Side[static_cast<std::size_t>(First)]; }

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
    std::function<void()> Start;
    std::vector<std::uint64_t> KeptRows;
    std::uint64_t KeptOffset = 0;
    std::vector<std::uint64_t> Side;
    std::vector<std::uint64_t> Costs; // written before Phase 1, read after
    int First = -1;                   // written before Phase 2, read after
    std::atomic<int> Phase{0};        // 0: warming up; 1: searching; 2: done
    std::atomic<bool> Stopping{false};
};
