#pragma once
// One pass of the exact search at one cost width: forward over the states,
// cost rows kept in a ring, the path turned into codes whenever all near
// paths have merged; when they do not merge within the ring, the rest of the
// file is solved from checkpoints of the cost rows.
//
// States whose error at a sample is large are not computed: their cost is
// replaced by a lower bound (the error itself), so the pass stays a lower
// bound of the optimum. Each merged stretch of path is checked against its
// exact cost at once; a stretch that does not match is searched again from
// the last merge with fewer states left out, the last time with none.
#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "codec/BestJoin.h"
#include "codec/BestPaged.h"
#include "codec/BestProgress.h"
#include "codec/BestRows.h"

enum class TBestOutcome { Certified, NotCertified, Cancelled };

// Codes of a span's samples go to a vector, those of a paged source to pages.
inline void SetCode(std::vector<std::uint8_t>& codes, std::size_t k, std::uint8_t code) { codes[k] = code; }
inline void SetCode(TBestPaged<std::uint8_t>& codes, std::size_t k, std::uint8_t code) { codes.Set(k, code); }

template <class TRes, class TCost, class TSamples = std::span<const typename TRes::TSample>,
          class TCodes = std::vector<std::uint8_t>>
class TBestRun : TBestRows<TRes, TCost, TSamples> {
    using TBase = TBestRows<TRes, TCost, TSamples>;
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
    using TBase::RowAt;
    using TBase::RowsSize;
    using TBase::Samples;
    using TBase::Start;
    using TBase::StartCosts;
    using TBase::StartRows;
    using TBase::States;
    using TBase::Tables;
    using TBase::V;
    using TBase::Value;
    using typename TBase::TCosts;
    using typename TBase::TKept;
    using typename TBase::TSample;
    using typename TBase::TStep;

public:
    // codes: room for one code per sample after the first.
    TBestRun(const TCodecTables& tables, const TSamples& samples, const TBestLattice& lattice,
             const TBestOptions& options, TStep step, TBestChoices<TCost> choices, TBestBlockFns<TCost> blocks,
             TCost cap, TBestProgress& progress, TCodes codes, TBestTeam* team = nullptr)
        : TBase(tables, samples, lattice, step, choices, cap, options.SkipFarStates, team, options.StartCosts, blocks,
                options.Margin),
          Progress(progress), Count(samples.size() - 1), Codes(std::move(codes)), Join(options.Join) {
        Ring = std::max<std::size_t>(std::min(options.RingSteps, Count), 1);
        Merging = options.MergeCommits;
        MergeEvery = options.MergeEvery == 0 ? std::clamp<std::size_t>(Ring / 4, 16, 256) : options.MergeEvery;
        Leaf = std::max<std::size_t>(options.LeafSteps, 1);
        Parts = std::max<std::size_t>(options.Checkpoints, 2);
        // A pass that fails with states left out searches the whole file again
        // without leaving any, except a 9-bit one at 16 bits, which mostly
        // fails for want of width: it hands over to the next width.
        WholeRetry = sizeof(TCost) > 2 || TRes::Wraps;
    }

    TCodes& Result() { return Codes; }
    std::uint64_t Bound() const { return LowerBound; }
    bool UsedFallback() const { return Fallback; }
    std::size_t StateBytes() const { return Peak; }
    int Rollbacks() const { return Retries; }
    int FirstState() const { return Landed; } // with start costs, once certified
    bool Joined() const { return JoinedAt > 0; }

    TBestOutcome Run() {
        TCosts rows = StartRows();
        TCosts next = StartRows();
        // Room for Ring whole rows; rows with fewer states computed take less,
        // up to four times as many samples (a 9-bit pass at 16 bits finds out
        // sooner that it is too narrow with as many as whole rows).
        TKept ring(std::min(WholeRetry ? 4 * Ring : Ring, Count) + 1, V, (Ring + 1) * States / 16);
        Stamp.assign(States, 0);
        TBytesHeld hold(*this, 2 * RowsSize * sizeof(TCost) + ring.Bytes() +
                                   States * (sizeof(std::uint32_t) + 2 * sizeof(int)));
        KeepAll(ring, 0, rows);
        if (Join) Join->Allocated();
        TMerged merged{0, Origin(), 0};
        TMerged older = merged; // the merge before, where a failed stretch is searched again
        std::uint64_t offset = 0;
        std::size_t reached = 0;
        Progress.BeginPhase(Count);
        for (std::size_t t = 1;; ++t) {
            offset += Advance(rows, next, t, ring);
            ring.At(t).Offset = offset;
            // A stretch searched again moves the figure too, by less.
            if (t > reached) {
                reached = t;
                if (!Progress.Step()) return TBestOutcome::Cancelled;
            } else if (!Progress.Repeat()) {
                return TBestOutcome::Cancelled;
            }
            TVerdict verdict = TVerdict::Pending;
            if (Join && t + Join->Lead() == Join->At()) Join->Keep(this->LiveRow(rows.Rows), ring.At(t).Offset);
            if (Join && t == Join->At() && Joins(ring, t, merged)) return TBestOutcome::Certified;
            // Row t + 1 fits without overwriting the older merge's rows (found again when it moves).
            bool room = ring.Room(older.At, t);
            if (t == Count) {
                verdict = Finish(ring, rows, merged) ? TVerdict::Done : TVerdict::Failed;
            } else if (Merging && ((t - merged.At) % MergeEvery == 0 || !room)) {
                const TMerged before = merged;
                verdict = TryMerge(ring, t, merged);
                if (verdict == TVerdict::Merged) room = ring.Room((older = before).At, t);
                if (verdict == TVerdict::Failed && Levels.size() == 1)
                    verdict = TVerdict::Pending; // nothing left to widen: let the end decide
            }
            // The next row would overwrite the rows at the older merge: from
            // here on only the latest merge can be gone back to.
            if ((verdict == TVerdict::Pending || verdict == TVerdict::Merged) && !room)
                room = ring.Room((older = merged).At, t);
            // While states are left out, paths that do not merge within the
            // ring are a failure: searched again with fewer left out (a 9-bit
            // pass at 16 bits hands over to 32 bits). At the widest margin the
            // rest is solved from checkpoints there: rows of every state take
            // the most room, and paths merge no sooner.
            const bool widest =
                Level + 1 < Levels.size() && Levels[Level + 1].Margin == Cap && Levels[Level].Margin < Cap;
            if (verdict == TVerdict::Pending && !room && ((Level + 1 < Levels.size() && !widest) || !WholeRetry))
                verdict = TVerdict::Failed;
            if (verdict == TVerdict::Pending && !room) {
                // The ring is full and the paths have not merged: solve the rest
                // from here and join it to the rows still in the ring.
                Fallback = true;
                if (Join && t < Join->At()) Join->GiveUp(); // the rest is solved here, the later part with it
                const int at = SolveFallback(rows, t, offset);
                if (at < 0 && Progress.Cancelled()) return TBestOutcome::Cancelled;
                verdict = at >= 0 && TraceBack(ring, t, at, merged) && Exact(merged, Count, LowerBound)
                              ? TVerdict::Done
                              : TVerdict::Failed;
            }
            if (verdict == TVerdict::Done) return TBestOutcome::Certified;
            // Past the stretch that failed, and as far again as failures have
            // lately come close together: the far states are left out again.
            if (verdict == TVerdict::Merged && Level > 0 && merged.At >= FailedAt + Hold) Level = 0;
            if (verdict == TVerdict::Failed) {
                ++Retries;
                // A failure soon after the last one: hold the raised level
                // longer; after a long calm: shorter.
                if (Level == 0)
                    Hold = t < FailedAt + 2 * Hold + kCalm ? std::min<std::size_t>(2 * Hold + MergeEvery, kMostHold)
                                                           : Hold / 2;
                FailedAt = std::max(FailedAt, t);
                if (Level + 1 < Levels.size()) {
                    ++Level;
                    merged = older;
                    t = merged.At;
                    offset = ring.At(t).Offset;
                    Restore(ring, t, rows);
                } else if (Levels.size() > 1 && WholeRetry) {
                    // The merged path itself may rest on costs left out
                    // earlier: the whole file again, nothing left out.
                    Levels.erase(Levels.begin(), Levels.end() - 1);
                    Level = 0;
                    FailedAt = 0;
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
    // The longest stretch searched at a raised level after failures.
    static constexpr std::size_t kMostHold = std::size_t{1} << 16;
    // Failures further apart than this (and twice the hold) count as rare.
    static constexpr std::size_t kCalm = 4096;

    enum class TVerdict { Pending, Merged, Failed, Done };

    // The path is final up to sample At, where it is in State; Cost is its
    // exact cost up to there.
    struct TMerged {
        std::size_t At;
        int State;
        std::uint64_t Cost;
    };

    int Origin() const { return StartCosts ? -1 : Start(); } // start costs: any state may begin the path
    // Writes the codes of samples merged.At+1..to along the path ending in
    // `state` at `to`; the path must pass through the merged state (any at
    // the start, with start costs: Landed).
    bool TraceBack(const TKept& kept, std::size_t to, int state, const TMerged& merged) {
        for (std::size_t t = to; t > merged.At; --t) {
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
        int index = from % V;
        int step = from / V;
        std::uint64_t total = merged.State < 0 ? (*StartCosts)[static_cast<std::size_t>(from)] : merged.Cost;
        for (std::size_t k = merged.At; k < to; ++k) {
            index += TRes::Shift(Tables, step, Codes[k]);
            if (TRes::Wraps)
                index &= V - 1;
            else if (index < 0 || index >= V)
                return false;
            step = AdaptStepIndex(Tables, static_cast<std::int8_t>(step), Codes[k] / 2);
            total += TRes::Cost(Samples[k + 1], index);
        }
        if (cost) *cost = total;
        return total == bound;
    }

    bool Finish(const TKept& ring, TCosts& rows, const TMerged& merged) {
        const int last = Cheapest(rows.Rows);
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
            if (dense) ChooseAll(ring, u);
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
            merged = {u - 1, state, cost};
            return TVerdict::Merged;
        }
        return TVerdict::Pending;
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
        TCosts next = StartRows();
        const bool leaf = b - a <= Leaf;
        const std::size_t part = leaf ? 0 : (b - a + Parts - 1) / Parts;
        TKept kept(leaf ? b - a + 1 : 1, V);
        std::vector<TCosts> checkpoints;
        if (leaf)
            KeepAll(kept, a, rows);
        else {
            checkpoints.reserve(Parts);
            checkpoints.push_back(start);
        }
        const std::size_t held = (2 + (leaf ? 0 : Parts)) * RowsSize * sizeof(TCost) + kept.Bytes();
        TBytesHeld hold(*this, held);
        for (std::size_t t = a + 1; t <= b; ++t) {
            offset += Advance(rows, next, t, kept);
            if (!leaf && (t - a) % part == 0 && t < b) checkpoints.push_back(rows);
            if (!Progress.Step()) return -1;
        }
        if (last < 0) {
            last = Cheapest(rows.Rows);
            LowerBound = offset + RowAt(rows.Rows, last / V)[last % V];
        }
        if (leaf) {
            for (std::size_t t = b; t > a; --t) {
                std::uint8_t code = 0;
                last = Previous(kept, t, last, code);
                if (last < 0) return -1;
                SetCode(Codes, t - 1, code);
            }
            return last;
        }
        std::vector<TCost>().swap(rows.Rows);
        std::vector<TCost>().swap(next.Rows);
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

    TBestProgress& Progress;
    std::size_t Count;
    TCodes Codes;
    TBestJoin* Join;
    std::size_t JoinedAt = 0;
    int Landed = -1; // where the latest traceback from the start landed
    std::size_t FailedAt = 0;
    std::size_t Hold = 0; // samples past FailedAt kept at the raised level
    bool WholeRetry = true;
    int Retries = 0;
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
