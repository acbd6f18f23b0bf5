#pragma once
// Both cores for one long file: the file split in time. The later part is
// searched on a thread of its own, as a file of its own whose first sample's
// states start from guessed costs: the rows of a pass started from equal
// costs some thousands of samples earlier (rows forget where they started
// within a few hundred samples on most sounds). The first part's pass,
// arriving at the later part's first sample, joins the two there (BestJoin.h:
// its own row there computed again with every state, so that it holds no
// far states at a floor) and otherwise simply goes on alone, so the codes
// are always one thread's.
//
// Why the join is exact: the pass's rows are lower bounds of the true costs
// (less one constant). Let D be, per state, the first part's row less the
// guessed cost, and c its least value. The guess plus c is then a lower
// bound of the true costs too, so every row of the later part plus c is, and
// the later part's certified path from state s costs at least its optimum
// plus c. The parts are joined only when the later part's path leaves from a
// state where D is c and the first part's path to that state costs exactly
// its row: then the joined path costs exactly that lower bound. As in one
// pass, a path whose cost equals lower bounds of every state it compares is
// the path the tie rule picks on the exact costs.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "codec/BestBudget.h"
#include "codec/BestJoin.h"
#include "codec/BestPaged.h"
#include "codec/BestRows.h"
#include "codec/BestSearchRun.h"

// The cost row after `samples` (the first one only sets nothing: every state
// starts at cost 0), every state computed, in 16 bits at 8 bits and in 32 at
// 9 (loud 9-bit material saturates 16 bits, and a saturated guess never
// agrees with the first part's row); an empty row when stopped.
template <class TRes, class TCost>
std::vector<std::uint64_t> BestWarmUp(const TCodecTables& tables, std::span<const typename TRes::TSample> samples,
                                      TCost (*step)(const TBestStepJob<TCost>&), TCost cap,
                                      const std::atomic<bool>* stop) {
    using TRows = TBestRows<TRes, TCost>;
    const TBestLattice lattice = BuildLattice<TRes>(tables);
    TRows rows(tables, samples, lattice, step, nullptr, cap, false, nullptr);
    typename TRows::TKept kept(1, TRows::V);
    typename TRows::TCosts costs = rows.StartRows();
    typename TRows::TCosts next = rows.StartRows();
    rows.FillValues(costs, 0, TRes::Values, 0);
    costs.Least = 0;
    for (std::size_t t = 1; t < samples.size(); ++t) {
        rows.Advance(costs, next, t, kept);
        if (t % 256 == 0 && stop->load(std::memory_order_relaxed)) return {};
    }
    std::vector<std::uint64_t> out(TRows::States);
    for (int s = 0; s < TRows::States; ++s)
        out[static_cast<std::size_t>(s)] = rows.RowAt(costs.Rows, s / TRows::V)[s % TRows::V];
    return out;
}

// The costs after `samples` from `start` at the first, every state computed,
// in 32 bits: lower bounds of the true costs when `start` holds lower bounds;
// an empty row when stopped.
template <class TRes>
std::vector<std::uint64_t> BestRecompute(const TCodecTables& tables, std::span<const typename TRes::TSample> samples,
                                         TBestStep32 step, const std::vector<std::uint64_t>& start,
                                         const std::atomic<bool>* cancel) {
    using TRows = TBestRows<TRes, std::uint32_t>;
    const TBestLattice lattice = BuildLattice<TRes>(tables);
    TRows rows(tables, samples, lattice, step, nullptr, 0x7FFFFFFF, false, nullptr, &start);
    typename TRows::TKept kept(1, TRows::V);
    typename TRows::TCosts costs = rows.StartRows();
    typename TRows::TCosts next = rows.StartRows();
    std::uint64_t offset = 0;
    for (std::size_t t = 1; t < samples.size(); ++t) {
        offset += rows.Advance(costs, next, t, kept);
        if (t % 64 == 0 && cancel && cancel->load(std::memory_order_relaxed)) return {};
    }
    std::vector<std::uint64_t> out(TRows::States);
    for (int s = 0; s < TRows::States; ++s)
        out[static_cast<std::size_t>(s)] = offset + rows.RowAt(costs.Rows, s / TRows::V)[s % TRows::V];
    return out;
}

// The samples from `at` on, for the later part's thread: its own pages (the
// copy of an hour takes seconds: Stop is polled, and leaves it short).
template <class T>
std::span<const T> BestLaterPart(std::span<const T> samples, std::size_t at, const std::atomic<bool>*) {
    return samples.subspan(at);
}
template <class T>
TBestPaged<T> BestLaterPart(const TBestPaged<T>& samples, std::size_t at, const std::atomic<bool>* cancel) {
    TBestPaged<T> later(samples.PageShape());
    std::vector<T> block;
    for (std::size_t k = at; k < samples.size() && !(cancel && cancel->load(std::memory_order_relaxed));) {
        block.clear();
        for (; k < samples.size() && block.size() < 4096; ++k) block.push_back(samples[k]);
        later.Append(block);
    }
    return later;
}

// search(options, tables, samples, progress, cancel, stats, codes): one
// search (FindOptimal), run for each part.
template <class TRes, class TSamples, class TCodes, class TSearch>
bool BestSplitSearch(const TBestOptions& options, const TCodecTables& tables, const TSamples& samples,
                     const TProgressFn& progress, const std::atomic<bool>* cancel, TBestStats* statsOut, TCodes& codes,
                     TBestStep16 warmStep, TBestStep32 wideStep, const TSearch& search) {
    using TSample = typename TRes::TSample;
    const std::size_t count = samples.size();
    const std::size_t warm = options.SplitWarmUp;
    const std::size_t at = (count + warm) / 2; // both parts about as long, the warm-up included
    std::vector<TSample> before(warm + 1);
    for (std::size_t k = 0; k <= warm; ++k) before[k] = samples[at - warm + k];
    const auto later = BestLaterPart(samples, at, cancel);
    if (cancel && cancel->load(std::memory_order_relaxed)) return false;
    // One figure over both parts, sent by the calling thread only.
    TProgressReporter reporter(progress);
    int mine = 0;
    std::atomic<int> theirs{0};
    // Once the later part is given up, the first part's own figure (over the
    // whole file) moves the rest of the way from where the two had got to.
    int aloneFrom = -1;
    int mineThen = 0;
    TBestJoin* parts = nullptr; // set once the join exists
    auto report = [&] {
        const std::uint64_t done =
            static_cast<std::uint64_t>(mine) * count + static_cast<std::uint64_t>(theirs.load()) * (count - at + warm);
        int figure = std::min<int>(99, static_cast<int>(done / (count + warm)));
        if (aloneFrom < 0 && parts && parts->Alone()) {
            aloneFrom = figure;
            mineThen = mine;
        }
        if (aloneFrom >= 0) figure = aloneFrom + (99 - aloneFrom) * (mine - mineThen) / std::max(1, 100 - mineThen);
        reporter.Send(mine >= 100 ? 100 : figure);
    };
    // The first part's rows are computed again over this many samples.
    const std::size_t lead = std::min<std::size_t>(warm, 2048);
    auto recompute = [&](const std::vector<std::uint64_t>& rows, std::size_t length) {
        return BestRecompute<TRes>(tables, std::span<const TSample>(before).subspan(warm - length), wideStep, rows,
                                   cancel);
    };
    TBestJoin join(at, lead, cancel, report, recompute);
    parts = &join;
    TBestStats laterStats;
    TCodes laterCodes;
    std::thread helper;
    // The later part's one store of the file's budget (BestBudget.h), held
    // for it from the start so that the first part cannot grow into it
    // before it has begun; given back before it is seen to have ended.
    TBestBudget* budget = options.Budget;
    if (budget) budget->Hold(1);
    const auto ended = [&](int firstState) {
        if (budget) budget->Give(1);
        join.End(firstState);
    };
    const auto searchLater = [&] {
        try {
            std::vector<std::uint64_t> start =
                TRes::Wraps ? BestWarmUp<TRes>(tables, before, warmStep, std::uint16_t{0xFFFF}, join.Stop())
                            : BestWarmUp<TRes>(tables, before, wideStep, std::uint32_t{0x7FFFFFFF}, join.Stop());
            if (start.empty()) return ended(-1);
            join.Begin(std::move(start));
            TBestOptions o = options;
            o.Threads = options.Threads - options.Threads / 2;
            o.StartCosts = &join.StartCosts();
            o.Budget = nullptr;
            const bool done = search(
                o, tables, later, [&](int q) { theirs.store(q); }, join.Stop(), &laterStats, laterCodes);
            ended(done && laterStats.Width > 0 ? laterStats.FirstState : -1);
        } catch (...) { // out of memory there: the first part goes on alone
            ended(-1);
        }
    };
    join.OnAllocated([&] {
        try {
            helper = std::thread(searchLater);
        } catch (const std::system_error&) { // no thread to be had: the first part goes on alone
            ended(-1);
        }
    });
    struct TEnd {
        TBestJoin& Join;
        std::thread& Helper;
        ~TEnd() {
            Join.GiveUp();
            if (Helper.joinable()) Helper.join();
        }
    } end{join, helper};
    TBestOptions o = options;
    o.Threads = options.Threads / 2;
    o.Join = &join;
    TBestStats stats;
    const bool done = search(
        o, tables, samples,
        [&](int p) {
            mine = p;
            report();
        },
        cancel, &stats, codes);
    join.GiveUp();
    if (helper.joinable()) helper.join();
    if (done && stats.Joined) {
        for (std::size_t k = 0; k < laterCodes.size(); ++k) SetCode(codes, at + k, laterCodes[k]);
        stats.Criterion += laterStats.Criterion - join.StartCosts()[static_cast<std::size_t>(laterStats.FirstState)];
        stats.Passes += laterStats.Passes;
        stats.Rollbacks += laterStats.Rollbacks;
        stats.CheckpointFallback |= laterStats.CheckpointFallback;
        stats.Grown += laterStats.Grown;
        stats.StateBytes += laterStats.StateBytes;
    }
    if (statsOut) *statsOut = stats;
    return done;
}
