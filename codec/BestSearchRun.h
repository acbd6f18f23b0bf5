#pragma once
// One pass of the exact search at one cost width: forward over the states,
// cost rows kept in a ring, the path turned into codes whenever all near
// paths have merged; when they do not merge within the ring, the rest of the
// file is solved from checkpoints of the cost rows, unless the ring can take
// another store from the file's budget (BestBudget.h).
//
// States whose error at a sample is large are not computed: their cost is
// replaced by a lower bound (the error itself), so the pass stays a lower
// bound of the optimum. Each merged stretch of path is checked against its
// exact cost at once; a stretch that does not match is searched again from
// the last merge with fewer states left out, the last time with none.
#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "codec/BestBudget.h"
#include "codec/BestCheckpoints.h"
#include "codec/BestHold.h"
#include "codec/BestJoin.h"

enum class TBestOutcome { Certified, NotCertified, Cancelled };

template <class TRes, class TCost, class TSamples = std::span<const typename TRes::TSample>,
          class TCodes = std::vector<std::uint8_t>>
class TBestRun : TBestCheckpoints<TRes, TCost, TSamples, TCodes> {
    using TBase = TBestCheckpoints<TRes, TCost, TSamples, TCodes>;
    using TBase::Bytes;
    using TBase::Codes;
    using TBase::CostAlong;
    using TBase::Depth;
    using TBase::LowerBound;
    using TBase::Progress;
    using TBase::Solve;
    using TBase::Advance;
    using TBase::Cap;
    using TBase::Cheapest;
    using TBase::ChooseAll;
    using TBase::KeepAll;
    using TBase::Lattice;
    using TBase::Level;
    using TBase::Levels;
    using TBase::PredecessorOf;
    using TBase::Previous;
    using TBase::Restore;
    using TBase::RowsSize;
    using TBase::Start;
    using TBase::StartCosts;
    using TBase::StartRows;
    using TBase::States;
    using TBase::V;
    using TBase::Value;
    using TBase::Error;
    using TBase::Samples;
    using typename TBase::TCosts;
    using typename TBase::TKept;
    using typename TBase::TSample;
    using typename TBase::TStep;

public:
    // codes: room for one code per sample after the first.
    TBestRun(const TCodecTables& tables, const TSamples& samples, const TBestLattice& lattice,
             const TBestOptions& options, TStep step, TBestChoices<TCost> choices, TBestBlockFns<TCost> blocks,
             TCost cap, TBestProgress& progress, TCodes codes, TBestTeam* team = nullptr)
        : TBase(progress, std::move(codes), options.LeafSteps, options.Checkpoints, tables, samples, lattice, step,
                choices, cap, options.SkipFarStates, team, options.StartCosts, blocks, options.Margin),
          Count(samples.size() - 1), Join(options.Join), Budget(options.Budget), Stores(std::max(options.Stores, 1)),
          GrowFrom(options.GrowFrom) {
        Ring = std::max<std::size_t>(std::min(options.RingSteps, Count), 1);
        Merging = options.MergeCommits;
        MergeEvery = options.MergeEvery == 0 ? std::clamp<std::size_t>(Ring / 4, 16, 256) : options.MergeEvery;
        // A pass that fails with states left out searches the whole file again
        // without leaving any, except a 9-bit one at 16 bits, which mostly
        // fails for want of width: it hands over to the next width.
        WholeRetry = sizeof(TCost) > 2 || TRes::Wraps;
    }

    TCodes& Result() { return Codes; }
    std::uint64_t Bound() const { return LowerBound; }
    bool UsedFallback() const { return Fallback; }
    std::size_t StateBytes() const { return Bytes.Peak; }
    int Grown() const { return Additions; }
    int Rollbacks() const { return Retries; }
    int FirstState() const { return Landed; } // with start costs, once certified
    bool Joined() const { return JoinedAt > 0; }

    TBestOutcome Run() {
        TCosts rows = StartRows();
        TCosts next = StartRows();
        TBestStores stores(Budget);
        // Room for Ring whole rows; rows with fewer states computed take less,
        // up to four times as many samples (a 9-bit pass at 16 bits finds out
        // sooner that it is too narrow with as many as whole rows). A ring that
        // holds the whole file, a later part's (the split holds its one store
        // for it) and a 9-bit pass's at 16 bits (it hands over to 32 bits
        // instead) never grow; one that may has the room for the budget's
        // stores, though not yet taken, whatever the source's length: a few
        // seconds of loud noise outgrow one store as a long file does, and
        // without more room would solve the rest from checkpoints, at several
        // steps a sample. A short source's store comes from the allocator
        // until it grows. A long source's store is mapped: the allocator may
        // keep a freed one (the later part's, in its thread's arena) while the
        // first part grows. Rows use the store's first part until they need
        // more (Widen).
        const bool grows = WholeRetry && !StartCosts && Ring < Count;
        const bool mapped = StartCosts || Count >= GrowFrom;
        TKept ring(std::min(WholeRetry ? 4 * Ring : Ring, Count) + 1, V, (Ring + 1) * States / 16,
                   grows ? static_cast<std::size_t>(Stores) : mapped ? 1 : 0, true, mapped);
        Stamp.assign(States, 0);
        TBestHeld hold(Bytes, 2 * RowsSize * sizeof(TCost) + ring.Bytes() +
                                  States * (sizeof(std::uint32_t) + 2 * sizeof(int)));
        KeepAll(ring, 0, rows);
        if (Join) Join->Allocated();
        TMerged merged{0, Origin(), 0};
        TMerged older = merged; // the merge before, where a failed stretch is searched again
        std::uint64_t offset = 0;
        std::size_t reached = 0;
        Progress.BeginPhase(Count);
        for (std::size_t t = 1;; ++t) {
            const TCost increase = Advance(rows, next, t, ring);
            offset += increase;
            // A 9-bit pass at 16 bits whose cheapest path gains this much at
            // one sample is loud: it will not fit the width, so it hands over
            // to 32 bits at its next failure rather than search the stretch
            // again with every value (dearer than 32 bits by blocks).
            if (!WholeRetry && increase >= Cap / 16) Loud = true;
            ring.At(t).Offset = offset;
            // A stretch searched again moves the figure too, by less.
            if (t > reached) {
                reached = t;
                if (!Progress.Step()) return TBestOutcome::Cancelled;
            } else if (!Progress.Repeat()) {
                return TBestOutcome::Cancelled;
            }
            TVerdict verdict = TVerdict::Pending;
            if (Join && t + Join->Lead() == Join->At()) Join->Keep(this->LiveRow(rows), ring.At(t).Offset);
            if (Join && t == Join->At() && Joins(ring, t, merged)) return TBestOutcome::Certified;
            // Row t + 1 fits without overwriting the older merge's rows (found again when it moves).
            bool room = ring.Room(older.At, t);
            if (t == Count) {
                verdict = Finish(ring, rows, merged) ? TVerdict::Done : TVerdict::Failed;
            } else if (Merging && (((t - merged.At) % MergeEvery == 0 && t - merged.At >= 2 * Lag) || !room)) {
                // A check walks back as far as the paths take to merge, so
                // it comes no sooner than that after the last merge: on
                // noise, whose paths take hundreds of samples, checks every
                // MergeEvery walked each stretch four times. One that finds
                // them not merged yet comes back soon: waiting as long again
                // let long clipped noise fill its rows at the widest margin
                // (the rest then solved from checkpoints: a minute of it 2.5
                // times slower).
                const TMerged before = merged;
                verdict = TryMerge(ring, t, merged);
                Lag = verdict == TVerdict::Merged ? t - merged.At : 0;
                if (verdict == TVerdict::Merged) room = ring.Room((older = before).At, t);
                if (verdict == TVerdict::Failed && Levels.size() == 1)
                    verdict = TVerdict::Pending; // nothing left to widen: let the end decide
            }
            // The next row would overwrite the rows at the older merge: from
            // here on only the latest merge can be gone back to.
            if ((verdict == TVerdict::Pending || verdict == TVerdict::Merged) && !room)
                room = ring.Room((older = merged).At, t);
            // Rows that outgrow the part of the store they use take more of it.
            while (!room && (verdict == TVerdict::Pending || verdict == TVerdict::Merged) && ring.Widen(older.At, t))
                room = ring.Room(older.At, t);
            // While states are left out, paths that do not merge within the
            // ring are a failure: searched again with fewer left out (a 9-bit
            // pass at 16 bits hands over to 32 bits). At the widest margin the
            // rest is solved from checkpoints there: rows of every state take
            // the most room, and paths merge no sooner.
            const bool widest =
                Level + 1 < Levels.size() && Levels[Level + 1].Margin == Cap && Levels[Level].Margin < Cap;
            const bool solveRest = WholeRetry && (widest || Level + 1 == Levels.size());
            // Unless the ring can grow (BestBudget.h). The first part of a split
            // file gives its later part up for that part's store only where it
            // would solve the rest.
            if (verdict == TVerdict::Pending && !room && Grow(ring, stores, hold, older.At, t, solveRest))
                room = ring.Room(older.At, t);
            if (verdict == TVerdict::Pending && !room && !solveRest) verdict = TVerdict::Failed;
            if (verdict == TVerdict::Pending && !room) {
                // The ring is full and the paths have not merged. A file's
                // later part ends here: the first part goes on alone, faster
                // than the rest solved from checkpoints. A whole file's pass
                // solves the rest from here and joins it to the rows still in
                // the ring.
                if (StartCosts) return TBestOutcome::Cancelled;
                Fallback = true;
                if (Join && t < Join->At()) Join->GiveUp(); // the rest is solved here, the later part with it
                const int at = SolveFallback(rows, t, offset);
                if (at < 0 && Progress.Cancelled()) return TBestOutcome::Cancelled;
                verdict = at >= 0 && TraceBack(ring, t, at, merged) && Exact(merged, Count, LowerBound)
                              ? TVerdict::Done
                              : TVerdict::Failed;
            }
            if (verdict == TVerdict::Done) return TBestOutcome::Certified;
            if (verdict == TVerdict::Merged) Level = Raised.AfterMerge(Level, Levels, merged.At, Cap);
            if (verdict == TVerdict::Failed) {
                ++Retries;
                Raised.AtFailure(Level, t, t - (merged.Level <= Level ? older.At : merged.At), MergeEvery);
                Lag = 0;
                if (Level + 1 < Levels.size() && !Loud) {
                    // From the latest merge if a wider level found it, else from the one before.
                    if (merged.Level <= Level) merged = older;
                    ++Level;
                    t = merged.At;
                    offset = ring.At(t).Offset;
                    Restore(ring, t, rows);
                } else if (Levels.size() > 1 && WholeRetry) {
                    // The merged path itself may rest on costs left out
                    // earlier: the whole file again, nothing left out.
                    Levels.erase(Levels.begin(), Levels.end() - 1);
                    Level = 0;
                    Raised.Restart();
                    // The figure goes on over what is left of it.
                    Progress.BeginPhase(Count);
                    reached = 0;
                    t = 0;
                    offset = 0;
                    merged = {0, Origin(), 0};
                    older = merged;
                    rows = StartRows();
                    KeepAll(ring, 0, rows);
                    ring.At(0).Offset = 0;
                } else {
                    return TBestOutcome::NotCertified;
                }
            }
        }
    }

private:
    // From this many states on, the merge check finds the choices of all
    // states at once (a vector pass over the row), below it follows each.
    static constexpr std::size_t kDenseFrom = 64;

    enum class TVerdict { Pending, Merged, Failed, Done };

    // The path is final up to sample At, where it is in State; Cost is its
    // exact cost up to there; Level: the level that found it.
    struct TMerged {
        std::size_t At;
        int State;
        std::uint64_t Cost;
        std::size_t Level = 0;
    };

    int Origin() const { return StartCosts ? -1 : Start(); } // start costs: any state may begin the path
    // Writes the codes of samples merged.At+1..to along the path ending in
    // `state` at `to`; the path must pass through the merged state (any at
    // the start, with start costs: Landed).
    bool TraceBack(const TKept& kept, std::size_t to, int state, const TMerged& merged) {
        Raised.PathExcess = Raised.PathError = 0;
        for (std::size_t t = to; t > merged.At; --t) {
            // How far the path runs above each sample's least, and its errors:
            // the levels it would have fitted.
            if (t < to)
                Raised.PathExcess = std::max<std::uint64_t>(
                    Raised.PathExcess, kept.At(t).Offset + Value(kept, t, state) - kept.At(t + 1).Offset);
            Raised.PathError = std::max<std::uint64_t>(Raised.PathError, Error(Samples[t], state % V));
            std::uint8_t code = 0;
            state = Previous(kept, t, state, code);
            if (state < 0) return false;
            SetCode(Codes, t - 1, code);
        }
        if (merged.State < 0) Landed = state;
        return merged.State < 0 || state == merged.State;
    }

    // The first part of a split file at the later part's first sample: ends
    // here on the later part's path when BestJoin finds the rows agree and
    // the path to its state costs both its row and its cost with every state.
    bool Joins(const TKept& ring, std::size_t t, const TMerged& merged) {
        const int state = Join->Wait();
        std::uint64_t cost = 0;
        const std::uint64_t bound = state < 0 ? 0 : ring.At(t).Offset + Value(ring, t, state);
        if (state < 0 || !TraceBack(ring, t, state, merged) || !Exact(merged, t, bound, &cost) || cost != Join->Cost())
            return false;
        LowerBound = bound;
        JoinedAt = t;
        return true;
    }

    // True when the codes after the merged state up to sample `to` cost
    // exactly `bound` in all.
    bool Exact(const TMerged& merged, std::size_t to, std::uint64_t bound, std::uint64_t* cost = nullptr) const {
        const int from = merged.State < 0 ? Landed : merged.State;
        std::uint64_t total = merged.State < 0 ? (*StartCosts)[static_cast<std::size_t>(from)] : merged.Cost;
        if (!CostAlong(from, merged.At, to, total)) return false;
        if (cost) *cost = total;
        return total == bound;
    }

    bool Finish(const TKept& ring, TCosts& rows, const TMerged& merged) {
        const int last = Cheapest(rows);
        const int at = last / V * Lattice.Stride + Lattice.Pad + last % V;
        LowerBound = ring.At(Count).Offset + rows.Rows[static_cast<std::size_t>(at)];
        return TraceBack(ring, Count, last, merged) && Exact(merged, Count, LowerBound);
    }

    // Follows every near state's path back from t; where they have all come
    // together, the path up to there is final once its exact cost matches
    // the rows. Near: computed, and a cost below the row's Near (below
    // saturation, whose choices are arbitrary; by blocks, close to the row's
    // least). Should the optimum pass elsewhere after all,
    // a later check fails and the stretch is searched again.
    TVerdict TryMerge(const TKept& ring, std::size_t t, TMerged& merged) {
        Current.clear();
        ring.Below(t, ring.At(t).Near, Current);
        for (std::size_t u = t; u > merged.At && !Current.empty(); --u) {
            ++Generation;
            Following.clear();
            // Many states: all their choices at once; few: one by one.
            const bool dense = Current.size() >= kDenseFrom;
            if (dense) ChooseAll(ring, u, Current);
            for (int state : Current) {
                std::uint8_t code = 0;
                const int before = dense ? PredecessorOf(state) : Previous(ring, u, state, code);
                if (before >= 0 && ring.Computed(u - 1, before) &&
                    Stamp[static_cast<std::size_t>(before)] != Generation) {
                    Stamp[static_cast<std::size_t>(before)] = Generation;
                    Following.push_back(before);
                }
            }
            Current.swap(Following);
            if (Current.size() != 1) continue;
            const int state = Current[0];
            if (u - 1 == merged.At) {
                return state == merged.State || merged.State < 0 ? TVerdict::Pending : TVerdict::Failed;
            }
            std::uint64_t cost = 0;
            const std::uint64_t bound = ring.At(u - 1).Offset + Value(ring, u - 1, state);
            if (!TraceBack(ring, u - 1, state, merged) || !Exact(merged, u - 1, bound, &cost)) return TVerdict::Failed;
            merged = {u - 1, state, cost, Level};
            return TVerdict::Merged;
        }
        // Every near path runs into states left out: the costs rest on what
        // this level leaves out. It fails now rather than when the ring fills.
        return Current.empty() && Level + 1 < Levels.size() ? TVerdict::Failed : TVerdict::Pending;
    }

    // Another store for the ring when the budget has one. With `last`, the
    // first part of a split file gives the later part up for it, whose store
    // comes back as soon as it has stopped.
    bool Grow(TKept& ring, TBestStores& stores, TBestHeld& hold, std::size_t from, std::size_t t, bool last) {
        if (!ring.CanGrow()) return false;
        const std::size_t before = ring.Bytes();
        const auto grow = [&] { return ring.Grow(from, t); };
        if (!stores.Add(grow)) {
            if (!last || !Join) return false;
            if (t < Join->At()) Join->GiveUp();
            for (;;) {
                const bool ended = Join->Ended(); // read first: it gave its store back before it ended
                if (stores.Add(grow)) break;
                if (ended || Progress.Cancelled()) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        hold.Add(ring.Bytes() - before);
        ++Additions;
        return true;
    }

    int SolveFallback(const TCosts& rows, std::size_t from, std::uint64_t offset) {
        Progress.BeginPhase((Depth(Count - from) + 1) * (Count - from));
        return Solve(rows, from, Count, -1, offset);
    }

    std::size_t Count;
    TBestJoin* Join;
    std::size_t JoinedAt = 0;
    int Landed = -1; // where the latest traceback from the start landed
    TBestHold Raised;
    bool WholeRetry = true;
    int Retries = 0;
    bool Loud = false; // a 9-bit pass at 16 bits hands over to 32 bits at its next failure
    std::size_t Ring = 1;
    bool Merging = true;
    std::size_t MergeEvery = 1;
    std::size_t Lag = 0; // how far back the latest check found the paths merged
    bool Fallback = false;
    TBestBudget* Budget;
    int Stores; // the budget's in all: as many as the ring may grow to
    std::size_t GrowFrom;
    int Additions = 0;
    std::vector<std::uint32_t> Stamp;
    std::uint32_t Generation = 0;
    std::vector<int> Current;
    std::vector<int> Following;
};
