#pragma once
// The cost rows of one pass of the exact search and what is done with them
// sample by sample: the step over the computed states, the kept rows the
// traceback reads, and each state's predecessor on its cheapest path.
#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "codec/BestBlocks.h"
#include "codec/BestCosts.h"
#include "codec/BestKept.h"
#include "codec/BestLattice.h"
#include "codec/BestLevels.h"
#include "codec/BestSearchDetail.h"
#include "codec/BestTeam.h"

// TSamples: the samples, indexed from 0 (a span, or pages of a long source).
template <class TRes, class TCost, class TSamples = std::span<const typename TRes::TSample>> class TBestRows {
public:
    using TSample = typename TRes::TSample;
    using TStep = TCost (*)(const TBestStepJob<TCost>&);
    using TKept = TBestKept<TCost>;
    static constexpr int V = TRes::Values;
    static constexpr int States = 32 * V;

    TBestRows(const TCodecTables& tables, const TSamples& samples, const TBestLattice& lattice, TStep step,
              TBestChoices<TCost> choices, TCost cap, bool skipFarStates, TBestTeam* team,
              const std::vector<std::uint64_t>* startCosts = nullptr, TBestBlockFns<TCost> blocks = {},
              std::uint64_t margin = 0)
        : Tables(tables), Samples(samples), First(samples[0]), Lattice(lattice), Step(step), Choices(choices), Cap(cap),
          RowsSize(static_cast<std::size_t>(32 * lattice.Stride)),
          Levels(BestLevels<TRes>(cap, skipFarStates, blocks.Bounds != nullptr, margin)),
          Team(team && team->Size() > 1 ? team : nullptr), StartCosts(startCosts), Blocks(lattice, blocks, cap) {
        Errors.resize(V);
        Least.resize(Team ? Team->Size() : 1);
    }

    using TRowStore = TBestRowStore<TCost>;
    using TCosts = TBestCosts<TCost>;

    int Start() const { return TRes::StartIndex(std::span<const TSample>(&First, 1)); }
    TCost* RowAt(TRowStore& rows, int n) const { return rows.data() + n * Lattice.Stride + Lattice.Pad; }
    const TCost* RowAt(const TRowStore& rows, int n) const {
        return rows.data() + n * Lattice.Stride + Lattice.Pad;
    }

    TCosts StartRows() const {
        TCosts costs;
        costs.Rows.assign(RowsSize, Cap);
        const int start = Start();
        if (StartCosts) { // the later part of a split file: every state from its given cost
            costs.Least = Cap;
            for (int s = 0; s < States; ++s) {
                const auto cost =
                    static_cast<TCost>(std::min<std::uint64_t>((*StartCosts)[static_cast<std::size_t>(s)], Cap));
                RowAt(costs.Rows, s / V)[s % V] = cost;
                costs.Least = std::min(costs.Least, cost);
            }
        } else {
            costs.Rows[static_cast<std::size_t>(start / V * Lattice.Stride + Lattice.Pad + start % V)] = 0;
        }
        if (TRes::Wraps)
            for (int n = 0; n < 32; ++n) WrapCopies(costs.Rows.data() + n * Lattice.Stride);
        return costs;
    }

    // Wrapping values see the row's other end in the padding.
    void WrapCopies(TCost* row) const {
        const int pad = Lattice.Pad;
        std::copy(row + V, row + V + pad, row);
        std::copy(row + pad, row + 2 * pad, row + pad + V);
    }

    TCost Error(TSample target, int index) const {
        return static_cast<TCost>(std::min<std::uint64_t>(TRes::Cost(target, index), Cap));
    }
    TCost Value(const TKept& kept, std::size_t t, int state) const { return kept.Value(t, state); }
    // Every state's cost in rows (a lower bound of its true cost less the
    // offset: the live rows hold the tighter bounds of states left out).
    std::vector<std::uint64_t> LiveRow(TCosts& costs) const {
        Fill(costs, ~std::uint32_t{0});
        std::vector<std::uint64_t> row(States);
        for (int s = 0; s < States; ++s) row[static_cast<std::size_t>(s)] = RowAt(costs.Rows, s / V)[s % V];
        return row;
    }

    // Writes the rows of `rows` (a bit each) not yet written, with their
    // copies where values wrap; all of them before anything but a step by
    // blocks reads the costs.
    void Fill(TCosts& costs, std::uint32_t rows) const {
        for (std::uint32_t mask = rows & costs.Unfilled; mask; mask &= mask - 1) {
            const int n = std::countr_zero(mask);
            TCost* row = RowAt(costs.Rows, n);
            Blocks.Fns.Fill(row, costs.Mins.data() + n * Lattice.BlockStride + Lattice.BlockPad, V / 16);
            if (TRes::Wraps) WrapCopies(row - Lattice.Pad);
        }
        costs.Unfilled &= ~rows;
    }

    // Sets values a..b-1 of rows first..last-1 to `cost`, with their copies
    // when values wrap.
    void FillValues(TCosts& costs, int a, int b, TCost cost, int first = 0, int last = 32) const {
        if (a >= b) return;
        const int pad = Lattice.Pad;
        for (int n = first; n < last; ++n) {
            TCost* row = RowAt(costs.Rows, n);
            std::fill(row + a, row + b, cost);
            if (TRes::Wraps) {
                if (std::max(a, V - pad) < b) std::fill(row + std::max(a, V - pad) - V, row + b - V, cost);
                if (a < std::min(b, pad)) std::fill(row + a + V, row + std::min(b, pad) + V, cost);
            }
        }
    }

    void KeepAll(TKept& kept, std::size_t t, TCosts& costs) {
        Fill(costs, ~std::uint32_t{0});
        std::uint32_t masks[32];
        std::fill_n(masks, 32, BestSpanMask(0, V));
        kept.Begin(t, masks).Near = Cap;
        for (int n = 0; n < 32; ++n) std::copy_n(RowAt(costs.Rows, n), V, kept.Run(t, n, 0));
        costs.Filled = false;
    }

    // Rows at sample t from kept rows, to search again from there.
    void Restore(const TKept& kept, std::size_t t, TCosts& costs) const {
        costs.Least = RestoreRows(kept, t, costs, 0, 32);
        costs.Filled = false;
        costs.MinsValid = false;
        costs.Unfilled = 0;
    }
    // Rows first..last-1 of them (threads restore parts of one set of rows);
    // returns their smallest cost.
    TCost RestoreRows(const TKept& kept, std::size_t t, TCosts& costs, int first, int last) const {
        TCost least = Cap;
        const auto& meta = kept.At(t);
        for (int n = first; n < last; ++n) {
            TCost* row = RowAt(costs.Rows, n);
            std::fill_n(row, V, meta.Floor);
            const TCost* block = kept.Run(t, n, 0);
            for (std::uint32_t mask = meta.Mask[n]; mask; mask &= mask - 1, block += 16)
                std::copy_n(block, 16, row + 16 * std::countr_zero(mask));
            least = std::min(least, *std::min_element(row, row + V));
            if (TRes::Wraps) WrapCopies(row - Lattice.Pad);
        }
        return least;
    }

    // The choices at sample t of the blocks that hold `states`, from the kept
    // rows, all at once; PredecessorOf reads a state's predecessor from them.
    // A row's choices read other rows: all are restored first.
    void ChooseAll(const TKept& kept, std::size_t t, const std::vector<int>& states) {
        if (Scratch.Rows.empty()) Scratch = StartRows();
        Scratch.Filled = false;
        Scratch.MinsValid = false;
        Chosen.resize(States);
        std::uint32_t masks[32] = {};
        for (int state : states) masks[state / V] |= std::uint32_t{1} << (state % V / 16);
        auto restore = [&](unsigned, int first, int last) { RestoreRows(kept, t - 1, Scratch, first, last); };
        InChunks(restore, true);
        auto choose = [&](unsigned, int first, int last) {
            Choices(TBestChoiceJob<TCost>{Scratch.Rows.data(), Chosen.data(), Lattice.Begin, Lattice.Offset.data(), V,
                                          Lattice.Pad, first, last, masks});
        };
        InChunks(choose, true);
    }

    // work(thread, first, last) over all 32 rows: in chunks of rows shared by
    // the team when there is one and `share`, else at once.
    template <class TWork> void InChunks(TWork& work, bool share) {
        if (!Team || !share || !Team->Sharing()) return work(0, 0, 32);
        auto chunk = [&](unsigned thread, unsigned k) {
            const int first = static_cast<int>(k) * kChunkRows;
            work(thread, first, first + kChunkRows);
        };
        Team->Run(32 / kChunkRows, chunk);
    }

    // The state before `state` on its cheapest path, -1 where Previous gives -1.
    int PredecessorOf(int state) const {
        const int k = Chosen[static_cast<std::size_t>(state)];
        if (k < 0) return -1;
        int index = state % V - Lattice.Shift[static_cast<std::size_t>(k)];
        if (TRes::Wraps) index &= V - 1;
        return index >= 0 && index < V ? Lattice.Source[static_cast<std::size_t>(k)] * V + index : -1;
    }

    // One sample: the costs after sample t - 1 become those after sample t,
    // less the smallest of the former, which is returned. Values whose error
    // reaches the level's limit are not computed: they get the smaller of the
    // limit and the saturated cost, a lower bound of their cost.
    TCost Advance(TCosts& costs, TCosts& next, std::size_t t, TKept& kept) {
        if (Levels[Level].Margin < Cap) return AdvanceByBlocks(costs, next, t, kept, Levels[Level].Margin);
        Fill(costs, ~std::uint32_t{0});
        const TCost limit = Levels[Level].Limit;
        const TSample target = Samples[t];
        const int nearest = TRes::Nearest(target);
        int lo = nearest;
        int hi = nearest + 1;
        while (lo > 0 && Error(target, lo - 1) < limit) --lo;
        while (hi < V && Error(target, hi) < limit) ++hi;
        lo = lo / 16 * 16;
        hi = std::min((hi + 15) / 16 * 16, V);
        for (int i = lo; i < hi; ++i) Errors[static_cast<std::size_t>(i)] = Error(target, i);
        const TCost bias = costs.Least;
        const TCost floor = std::min(limit, static_cast<TCost>(Cap - bias));
        const bool refill = !next.Filled || next.Floor != floor;
        const int oldLo = next.Lo;
        const int oldHi = next.Hi;
        next.Filled = true;
        next.Unfilled = 0;
        next.Lo = lo;
        next.Hi = hi;
        next.Floor = floor;
        std::uint32_t masks[32];
        std::fill_n(masks, 32, BestSpanMask(lo, hi));
        auto& meta = kept.Begin(t, masks);
        const TBestStepJob<TCost> job = JobFor(costs, next, bias, lo, hi);
        // Rows are shared among the team's threads when the span is wide
        // enough to pay for handing them over. Each row is computed alike
        // whoever computes it, so the costs do not depend on the sharing.
        for (auto& least : Least) least.Value = Cap;
        auto rows = [&](unsigned thread, int first, int last) {
            if (refill) {
                FillValues(next, 0, lo, floor, first, last);
                FillValues(next, hi, V, floor, first, last);
            } else {
                FillValues(next, oldLo, std::min(oldHi, lo), floor, first, last);
                FillValues(next, std::max(oldLo, hi), oldHi, floor, first, last);
            }
            TBestStepJob<TCost> mine = job;
            mine.FirstRow = first;
            mine.LastRow = last;
            mine.Keep = kept.Run(t, first, lo / 16);
            Least[thread].Value = std::min(Least[thread].Value, Step(mine));
        };
        if (Team && hi - lo >= kShareFrom) {
            const auto start = std::chrono::steady_clock::now();
            InChunks(rows, true);
            Team->Took(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), hi - lo);
        } else {
            InChunks(rows, false);
        }
        next.Least = Cap;
        for (const auto& least : Least) next.Least = std::min(next.Least, least.Value);
        if (lo > 0 || hi < V) next.Least = std::min(next.Least, floor);
        meta.Floor = floor;
        meta.Bias = bias;
        // The merge check follows the states near the least, whose paths
        // merge soonest (a later check fails should the optimum pass
        // elsewhere), at a level that leaves states out; at the last level,
        // every state below saturation, so that its merges always hold.
        meta.Near = static_cast<TCost>(Cap - bias);
        if (limit < Cap) meta.Near = std::min(meta.Near, Blocks.Sum(next.Least, limit / TRes::NearShare));
        next.MinsValid = false;
        std::swap(costs, next);
        return bias;
    }

    // The same leaving out blocks whose bound is `margin` or more above the
    // sample's least bound (every value's error is computed). The kept row's
    // floor is that threshold: no value left out costs less.
    TCost AdvanceByBlocks(TCosts& costs, TCosts& next, std::size_t t, TKept& kept, TCost margin) {
        const TSample target = Samples[t];
        BestAllErrors<TRes>(target, Cap, Errors.data());
        if (!costs.MinsValid) {
            costs.Mins.resize(Blocks.MinsSize(), Cap);
            Blocks.MinsOf(costs.Rows.data(), costs.Mins.data());
        }
        const TCost threshold = Blocks.Prepare(costs.Mins.data(), Errors.data(), TRes::Nearest(target), margin);
        Fill(costs, Blocks.SourceRows());
        const TCost bias = costs.Least;
        next.Mins.resize(Blocks.MinsSize(), Cap);
        auto& meta = kept.Begin(t, Blocks.Wanted.data());
        for (auto& least : Least) least.Value = Cap;
        auto rows = [&](unsigned thread, int first, int last) {
            for (int n = first; n < last; ++n) {
                TBestStepJob<TCost> job = JobFor(costs, next, bias, 0, 0);
                job.Keep = kept.Run(t, n, 0);
                job.FirstRow = n;
                job.LastRow = n + 1;
                TCost* mins = next.Mins.data() + n * Lattice.BlockStride + Lattice.BlockPad;
                const TCost least = Blocks.StepRow(Step, job, RowAt(next.Rows, n), mins, n);
                if (TRes::Wraps) WrapCopies(RowAt(next.Rows, n) - Lattice.Pad);
                Least[thread].Value = std::min(Least[thread].Value, least);
            }
        };
        InChunks(rows, Team && 16 * static_cast<int>(meta.Count) >= 32 * kShareFrom);
        Blocks.PadMins(next.Mins.data());
        next.MinsValid = true;
        next.Filled = false;
        next.Unfilled = 0;
        for (int n = 0; n < 32; ++n)
            next.Unfilled |= std::uint32_t{Blocks.Wanted[static_cast<std::size_t>(n)] == 0} << n;
        next.Least = Cap;
        for (const auto& least : Least) next.Least = std::min(next.Least, least.Value);
        meta.Floor = static_cast<TCost>(threshold - bias);
        meta.Bias = bias;
        // The merge check follows the cheapest states only: near paths
        // have merged long before the far ones.
        meta.Near = Blocks.Sum(next.Least, margin / 16);
        std::swap(costs, next);
        return bias;
    }

    // The step over rows 0..31, values lo..hi-1, each row's kept values one
    // after the other (Keep: the caller's).
    TBestStepJob<TCost> JobFor(const TCosts& costs, TCosts& next, TCost bias, int lo, int hi) const {
        return {costs.Rows.data(),
                next.Rows.data(),
                nullptr,
                Errors.data(),
                Lattice.Begin,
                Lattice.Offset.data(),
                V,
                Lattice.Stride,
                Lattice.Pad,
                TRes::Wraps,
                lo,
                hi,
                Cap,
                bias,
                0,
                32,
                hi - lo};
    }

    // The cheapest state; among equals the smallest value, then StepIndex.
    int Cheapest(TCosts& costs) const {
        Fill(costs, ~std::uint32_t{0});
        const TRowStore& rows = costs.Rows;
        int best = 0;
        TCost cost = std::numeric_limits<TCost>::max();
        for (int i = 0; i < V; ++i)
            for (int n = 0; n < 32; ++n)
                if (RowAt(rows, n)[i] < cost) {
                    cost = RowAt(rows, n)[i];
                    best = n * V + i;
                }
        return best;
    }

    // The state before `state` (at sample t) on its cheapest path, and the
    // code between them: the first contributor in tie order with the smallest
    // cost, as the step's minimum; -1 when that leads nowhere a decoder can be.
    int Previous(const TKept& kept, std::size_t t, int state, std::uint8_t& code) const {
        const int n = state / V;
        const auto& meta = kept.At(t - 1);
        int chosen = -1;
        int from = 0;
        TCost best = Cap;
        for (int k = Lattice.Begin[n]; k < Lattice.Begin[n + 1]; ++k) {
            int index = state % V - Lattice.Shift[static_cast<std::size_t>(k)];
            if (TRes::Wraps) index &= V - 1;
            const bool inside = index >= 0 && index < V;
            const int source = Lattice.Source[static_cast<std::size_t>(k)] * V + index;
            // Outside the values: the padding's saturated cost.
            const TCost cost = !inside ? Cap : kept.ValueIn(meta, source);
            if (chosen < 0 || cost < best) {
                chosen = k;
                best = cost;
                from = inside ? source : -1;
            }
        }
        if (chosen < 0 || from < 0) return -1;
        code = Lattice.Code[static_cast<std::size_t>(chosen)];
        return from;
    }

    const TCodecTables& Tables;
    const TSamples& Samples;
    TSample First;
    const TBestLattice& Lattice;
    TStep Step;
    TBestChoices<TCost> Choices;
    TCost Cap;
    std::size_t RowsSize;
    TRowStore Errors;
    std::vector<TBestLevel<TCost>> Levels; // the last one computes every state
    std::size_t Level = 0;
    // Spans narrower than this many values are stepped on one thread.
    static constexpr int kShareFrom = 64;
    static constexpr int kChunkRows = 4; // rows a thread claims at once
    TBestTeam* Team;                     // null: one thread
    // Each thread's smallest cost of a step, apart so that threads do not
    // write one cache line.
    struct alignas(64) TLeast {
        TCost Value;
    };
    std::vector<TLeast> Least;
    const std::vector<std::uint64_t>* StartCosts; // null: the one start state
    TCosts Scratch;                               // padded rows for Predecessors
    TBestBlocks<TRes, TCost> Blocks;
    std::vector<std::int16_t> Chosen; // contributor per state
};
