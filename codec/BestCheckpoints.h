#pragma once
// The layer of the exact search's pass that solves a stretch from checkpoints
// of the cost rows, for a pass whose paths do not merge within its ring: the
// stretch is split into parts, the rows at each part's start kept, and the
// parts solved backwards, each again from its checkpoints until it fits a
// small ring of whole rows. Each level of splitting steps over the stretch
// once more.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "codec/BestBudget.h"
#include "codec/BestPaged.h"
#include "codec/BestProgress.h"
#include "codec/BestRows.h"

// Codes of a span's samples go to a vector, those of a paged source to pages.
inline void SetCode(std::vector<std::uint8_t>& codes, std::size_t k, std::uint8_t code) { codes[k] = code; }
inline void SetCode(TBestPaged<std::uint8_t>& codes, std::size_t k, std::uint8_t code) { codes.Set(k, code); }

template <class TRes, class TCost, class TSamples, class TCodes>
class TBestCheckpoints : protected TBestRows<TRes, TCost, TSamples> {
protected:
    using TBase = TBestRows<TRes, TCost, TSamples>;
    using TBase::Advance;
    using TBase::Cheapest;
    using TBase::KeepAll;
    using TBase::Previous;
    using TBase::RowAt;
    using TBase::RowsSize;
    using TBase::StartRows;
    using TBase::V;
    using typename TBase::TCosts;
    using typename TBase::TKept;

    // leaf: stretches this long or shorter are solved in a ring of their own;
    // parts: how many parts a longer one is split into; rows: TBestRows'.
    template <class... TRowsArgs>
    TBestCheckpoints(TBestProgress& progress, TCodes codes, std::size_t leaf, std::size_t parts, TRowsArgs&&... rows)
        : TBase(std::forward<TRowsArgs>(rows)...), Progress(progress), Codes(std::move(codes)),
          Leaf(std::max<std::size_t>(leaf, 1)), Parts(std::max<std::size_t>(parts, 2)) {}

    std::size_t Depth(std::size_t length) const {
        std::size_t depth = 0;
        while (length > Leaf) {
            length = (length + Parts - 1) / Parts;
            ++depth;
        }
        return depth;
    }

    // Adds to `total` the errors along the codes after sample `at`, from
    // `state` there, up to sample `to`; false where they leave the values.
    bool CostAlong(int state, std::size_t at, std::size_t to, std::uint64_t& total) const {
        int index = state % V;
        int step = state / V;
        for (std::size_t k = at; k < to; ++k) {
            index += TRes::Shift(this->Tables, step, Codes[k]);
            if (TRes::Wraps)
                index &= V - 1;
            else if (index < 0 || index >= V)
                return false;
            step = AdaptStepIndex(this->Tables, static_cast<std::int8_t>(step), Codes[k] / 2);
            total += TRes::Cost(this->Samples[k + 1], index);
        }
        return true;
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
        TBestHeld hold(Bytes, held);
        for (std::size_t t = a + 1; t <= b; ++t) {
            offset += Advance(rows, next, t, kept);
            if (!leaf && (t - a) % part == 0 && t < b) {
                this->Fill(rows, ~std::uint32_t{0});
                checkpoints.push_back(rows);
            }
            if (!Progress.Step()) return -1;
        }
        if (last < 0) {
            last = Cheapest(rows);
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
        typename TBase::TRowStore().swap(rows.Rows);
        typename TBase::TRowStore().swap(next.Rows);
        for (std::size_t k = checkpoints.size(); k-- > 0;) {
            const std::size_t from = a + k * part;
            last = Solve(checkpoints[k], from, std::min(from + part, b), last, 0);
            if (last < 0) return -1;
        }
        return last;
    }

    TBestProgress& Progress;
    TCodes Codes;
    std::size_t Leaf;
    std::size_t Parts;
    std::uint64_t LowerBound = 0;
    TBestBytes Bytes;
};
