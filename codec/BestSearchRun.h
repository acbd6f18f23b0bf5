#pragma once
// One pass of the exact search at one cost width: forward over all states,
// decisions kept in a ring and turned into codes whenever all surviving paths
// have merged; when they do not merge within the ring, the rest of the file is
// solved from checkpoints of the cost vectors.
#include <algorithm>
#include <atomic>
#include <limits>
#include <vector>

#include "codec/BestLattice.h"
#include "codec/BestSearchDetail.h"

// Progress over phases of unknown number: each phase spreads over what is
// left of 0..100, so the figure never goes back.
class TBestProgress {
public:
    TBestProgress(const TProgressFn& progress, const std::atomic<bool>* cancel) : Progress(progress), Cancel(cancel) {}

    void BeginPhase(std::uint64_t units) {
        Start = std::max(Last, 0);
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
    bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }
    void Finish() {
        Done = Units;
        Report();
    }

private:
    void Report() {
        if (!Progress) return;
        const std::uint64_t done = std::min(Done, Units);
        const int percent = Start + static_cast<int>((100 - Start) * done / Units);
        if (percent > Last) {
            Last = percent;
            Progress(percent);
        }
    }

    const TProgressFn& Progress;
    const std::atomic<bool>* Cancel;
    int Start = 0;
    int Last = -1;
    std::uint64_t Units = 1;
    std::uint64_t Done = 0;
};

enum class TBestOutcome { Certified, NotCertified, Cancelled };

template <class TRes, class TCost> class TBestRun {
public:
    using TSample = typename TRes::TSample;
    using TStep = TCost (*)(const TBestStepJob<TCost>&);
    static constexpr int V = TRes::Values;
    static constexpr int States = 32 * V;
    static constexpr std::size_t RowsSize = 32 * 3 * V;

    TBestRun(const TCodecTables& tables, std::span<const TSample> samples, const TBestLattice& lattice,
             const TBestOptions& options, TStep step, TCost cap, TBestProgress& progress)
        : Tables(tables), Samples(samples), Lattice(lattice), Step(step), Cap(cap), Progress(progress),
          Count(samples.size() - 1), Codes(samples.size() - 1) {
        Ring = std::min(options.RingSteps, Count);
        Merging = options.MergeCommits;
        MergeEvery = options.MergeEvery == 0 ? std::max<std::size_t>(options.RingSteps / 4, 1) : options.MergeEvery;
        Leaf = std::max<std::size_t>(options.LeafSteps, 1);
        Parts = std::max<std::size_t>(options.Checkpoints, 2);
        Errors.resize(V);
    }

    std::vector<std::uint8_t>& Result() { return Codes; }
    std::uint64_t Bound() const { return LowerBound; }
    bool UsedFallback() const { return Fallback; }
    std::size_t StateBytes() const { return Peak; }

    TBestOutcome Run() {
        TCosts rows = StartRows();
        std::vector<TCost> next(RowsSize, Cap);
        std::vector<std::uint8_t> ring(Ring * States);
        Stamp.assign(States, 0);
        TBytesHeld hold(*this, 2 * RowsSize * sizeof(TCost) + ring.size() +
                                   States * (sizeof(std::uint32_t) + 2 * sizeof(int)));
        std::size_t committed = 0;
        int committedState = Start();
        std::uint64_t offset = 0;
        Progress.BeginPhase(Count);
        for (std::size_t t = 1; t <= Count; ++t) {
            const std::uint8_t* decisions = RingSlot(ring, t);
            const TCost bias = Advance(rows, next, t, const_cast<std::uint8_t*>(decisions));
            offset += bias;
            if (t == Count) break;
            if (Merging && ((t - committed) % MergeEvery == 0 || t - committed == Ring))
                TryMerge(ring, rows.Rows, bias, t, committed, committedState);
            if (t - committed == Ring) {
                // The ring is full and the paths have not merged: solve the rest
                // from here and join it to the decisions still in the ring.
                Fallback = true;
                const int at = SolveFallback(rows, t, offset);
                if (at < 0) return Progress.Cancelled() ? TBestOutcome::Cancelled : TBestOutcome::NotCertified;
                if (!TraceBack(ring, t, at, committed, committedState)) return TBestOutcome::NotCertified;
                return Certify();
            }
            if (!Progress.Step()) return TBestOutcome::Cancelled;
        }
        const int last = Cheapest(rows.Rows);
        LowerBound = offset + rows.Rows[Center(last)];
        if (!TraceBack(ring, Count, last, committed, committedState)) return TBestOutcome::NotCertified;
        return Certify();
    }

private:
    static std::size_t Center(int state) { return static_cast<std::size_t>(state / V) * 3 * V + V + state % V; }
    int Start() const { return TRes::StartIndex(Samples); }
    const std::uint8_t* RingSlot(const std::vector<std::uint8_t>& ring, std::size_t t) const {
        return ring.data() + ((t - 1) % Ring) * States;
    }

    // Cost rows and their smallest entry.
    struct TCosts {
        std::vector<TCost> Rows;
        TCost Least = 0;
    };

    TCosts StartRows() const {
        TCosts costs{std::vector<TCost>(RowsSize, Cap), 0};
        costs.Rows[Center(Start())] = 0;
        Pad(costs.Rows);
        return costs;
    }

    // Wrapping values see the row repeated either side; others see the cap.
    static void Pad(std::vector<TCost>& rows) {
        if (!TRes::Wraps) return;
        for (int n = 0; n < 32; ++n) {
            TCost* row = rows.data() + static_cast<std::size_t>(n) * 3 * V;
            std::copy(row + V, row + 2 * V, row);
            std::copy(row + V, row + 2 * V, row + 2 * V);
        }
    }

    // One sample: the costs after sample t - 1 become those after sample t,
    // less the smallest of the former, which is returned.
    TCost Advance(TCosts& costs, std::vector<TCost>& next, std::size_t t, std::uint8_t* decisions) {
        const TSample target = Samples[t];
        for (int i = 0; i < V; ++i)
            Errors[static_cast<std::size_t>(i)] =
                static_cast<TCost>(std::min<std::uint64_t>(TRes::Cost(target, i), Cap));
        const TCost bias = costs.Least;
        const TBestStepJob<TCost> job{costs.Rows.data(),     next.data(), decisions, Errors.data(), Lattice.Begin,
                                      Lattice.Offset.data(), V,           Cap,       bias};
        costs.Least = Step(job);
        Pad(next);
        costs.Rows.swap(next);
        return bias;
    }

    // The cheapest state; among equals the smallest value, then StepIndex.
    static int Cheapest(const std::vector<TCost>& rows) {
        int best = 0;
        TCost cost = std::numeric_limits<TCost>::max();
        for (int i = 0; i < V; ++i)
            for (int n = 0; n < 32; ++n)
                if (rows[Center(n * V + i)] < cost) {
                    cost = rows[Center(n * V + i)];
                    best = n * V + i;
                }
        return best;
    }

    // The state before `state` on its chosen path, and the code between them;
    // -1 when the decision leads nowhere a decoder can be.
    int Previous(const std::uint8_t* decisions, int state, std::uint8_t& code) const {
        const int n = state / V;
        const int j = decisions[state];
        if (j >= Lattice.Begin[n + 1] - Lattice.Begin[n]) return -1;
        const int k = Lattice.Begin[n] + j;
        int index = state % V - Lattice.Shift[static_cast<std::size_t>(k)];
        if (TRes::Wraps)
            index &= V - 1;
        else if (index < 0 || index >= V)
            return -1;
        code = Lattice.Code[static_cast<std::size_t>(k)];
        return Lattice.Source[static_cast<std::size_t>(k)] * V + index;
    }

    // Writes the codes of samples from+1..to along the path ending in `state`
    // at `to`; the path must start at fromState.
    template <class TSlot> bool TraceWith(TSlot slot, std::size_t to, int state, std::size_t from, int fromState) {
        for (std::size_t t = to; t > from; --t) {
            std::uint8_t code = 0;
            state = Previous(slot(t), state, code);
            if (state < 0) return false;
            Codes[t - 1] = code;
        }
        return state == fromState;
    }

    bool TraceBack(const std::vector<std::uint8_t>& ring, std::size_t to, int state, std::size_t from, int fromState) {
        return TraceWith([&](std::size_t t) { return RingSlot(ring, t); }, to, state, from, fromState);
    }

    // Follows every state's path back from t; where they have all come
    // together, the path up to there is final.
    // States whose cost saturated are left out: their decisions are arbitrary.
    // Should the optimum pass through one of them after all, the final
    // traceback misses the committed state and the pass is not certified.
    void TryMerge(const std::vector<std::uint8_t>& ring, const std::vector<TCost>& rows, TCost least, std::size_t t,
                  std::size_t& committed, int& committedState) {
        Current.clear();
        const TCost saturated = static_cast<TCost>(Cap - least);
        for (int s = 0; s < States; ++s)
            if (rows[Center(s)] < saturated) Current.push_back(s);
        for (std::size_t u = t; u > committed; --u) {
            ++Generation;
            Following.clear();
            for (int state : Current) {
                std::uint8_t code = 0;
                const int before = Previous(RingSlot(ring, u), state, code);
                if (before >= 0 && Stamp[static_cast<std::size_t>(before)] != Generation) {
                    Stamp[static_cast<std::size_t>(before)] = Generation;
                    Following.push_back(before);
                }
            }
            Current.swap(Following);
            if (Current.size() == 1 && u - 1 > committed) {
                if (TraceBack(ring, u - 1, Current[0], committed, committedState)) {
                    committed = u - 1;
                    committedState = Current[0];
                }
                return;
            }
            if (Current.size() <= 1) return;
        }
    }

    std::size_t Depth(std::size_t length) const {
        std::size_t depth = 0;
        while (length > Leaf) {
            length = (length + Parts - 1) / Parts;
            ++depth;
        }
        return depth;
    }

    int SolveFallback(const TCosts& rows, std::size_t from, std::uint64_t offset) {
        Progress.BeginPhase((Depth(Count - from) + 1) * (Count - from));
        return Solve(rows, from, Count, -1, offset);
    }

    // Codes of samples a+1..b from the costs after sample a, ending in `last`
    // (-1: the cheapest state, whose cost gives the lower bound); returns the
    // path's state at a, or -1 when cancelled or the path is not a decoder's.
    int Solve(const TCosts& start, std::size_t a, std::size_t b, int last, std::uint64_t offset) {
        TCosts rows = start;
        std::vector<TCost> next(RowsSize, Cap);
        const bool leaf = b - a <= Leaf;
        const std::size_t part = leaf ? 0 : (b - a + Parts - 1) / Parts;
        std::vector<std::uint8_t> decisions(leaf ? (b - a) * States : States);
        std::vector<TCosts> checkpoints;
        if (!leaf) {
            checkpoints.reserve(Parts);
            checkpoints.push_back(start);
        }
        const std::size_t held = (2 + (leaf ? 0 : Parts)) * RowsSize * sizeof(TCost) + decisions.size();
        TBytesHeld hold(*this, held);
        for (std::size_t t = a + 1; t <= b; ++t) {
            std::uint8_t* slot = leaf ? decisions.data() + (t - a - 1) * States : decisions.data();
            offset += Advance(rows, next, t, slot);
            if (!leaf && (t - a) % part == 0 && t < b) checkpoints.push_back(rows);
            if (!Progress.Step()) return -1;
        }
        if (last < 0) {
            last = Cheapest(rows.Rows);
            LowerBound = offset + rows.Rows[Center(last)];
        }
        if (leaf) {
            auto slot = [&](std::size_t t) { return decisions.data() + (t - a - 1) * States; };
            int state = last;
            for (std::size_t t = b; t > a; --t) {
                std::uint8_t code = 0;
                state = Previous(slot(t), state, code);
                if (state < 0) return -1;
                Codes[t - 1] = code;
            }
            return state;
        }
        std::vector<TCost>().swap(rows.Rows);
        std::vector<TCost>().swap(next);
        for (std::size_t k = checkpoints.size(); k-- > 0;) {
            const std::size_t from = a + k * part;
            last = Solve(checkpoints[k], from, std::min(from + part, b), last, 0);
            if (last < 0) return -1;
        }
        return last;
    }

    // Counts the search state while a scope holds it, for the peak figure.
    struct TBytesHeld {
        TBytesHeld(TBestRun& run, std::size_t bytes) : Run(run), Bytes(bytes) {
            Run.Live += Bytes;
            Run.Peak = std::max(Run.Peak, Run.Live);
        }
        ~TBytesHeld() { Run.Live -= Bytes; }
        TBestRun& Run;
        std::size_t Bytes;
    };

    TBestOutcome Certify() {
        std::uint64_t total = 0;
        if (!ReplayCost<TRes>(Tables, Samples, Codes, total) || total != LowerBound) return TBestOutcome::NotCertified;
        return TBestOutcome::Certified;
    }

    const TCodecTables& Tables;
    std::span<const TSample> Samples;
    const TBestLattice& Lattice;
    TStep Step;
    TCost Cap;
    TBestProgress& Progress;
    std::size_t Count;
    std::vector<std::uint8_t> Codes;
    std::vector<TCost> Errors;
    std::size_t Ring = 1;
    bool Merging = true;
    std::size_t MergeEvery = 1;
    std::size_t Leaf = 1;
    std::size_t Parts = 2;
    std::uint64_t LowerBound = 0;
    bool Fallback = false;
    std::size_t Live = 0;
    std::size_t Peak = 0;
    std::vector<std::uint32_t> Stamp;
    std::uint32_t Generation = 0;
    std::vector<int> Current;
    std::vector<int> Following;
};
