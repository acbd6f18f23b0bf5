#pragma once
// Cost rows of consecutive samples as the traceback reads them, in a ring of
// slots, one per sample (modulo the number of slots). Only the blocks of 16
// values that the step computed are stored, one after the other in a shared
// store; every other value of the row holds one lower bound, its floor. So
// the fewer states a step computes, the more samples the ring holds.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "codec/BestAligned.h"
#include "codec/BestPages.h"

template <class TCost> class TBestKept {
    // Set bits, without the library call a build for any x86-64 makes of it.
    static std::size_t Ones(std::uint32_t x) {
        x -= (x >> 1) & 0x55555555u;
        x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
        return (((x + (x >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
    }

    // One run of consecutive blocks, at least one.
    static bool OneRun(std::uint32_t mask) {
        if (mask == 0) return false;
        const std::uint32_t run = mask >> std::countr_zero(mask);
        return (run & (run + 1)) == 0;
    }
    // The blocks of `mask` below block b; one run of blocks (every row of a
    // span, most rows by blocks) needs no count.
    static std::size_t Before(std::uint32_t mask, int b) {
        if (OneRun(mask)) {
            const int low = std::countr_zero(mask);
            return static_cast<std::size_t>(std::clamp(b - low, 0, std::countr_one(mask >> low)));
        }
        return Ones(mask & ((1u << b) - 1));
    }

public:
    struct TMeta {
        std::size_t Start = 0;        // the row's first block in the store
        std::size_t Count = 0;        // blocks stored
        TCost Floor = 0;              // the cost of every value not stored
        TCost Bias = 0;               // subtracted by the step that made the row
        TCost Near = 0;               // the merge check follows the states that cost less
        std::uint64_t Offset = 0;     // what the row's costs are relative to
        std::uint32_t Mask[32] = {};  // each StepIndex row's stored blocks (bit b: values 16b..16b+15)
        std::uint16_t First[32] = {}; // where each row's first stored block is, from Start
        int Lo = 0, Hi = 0;           // Hi > Lo: every row stores values Lo..Hi-1 and no others
    };

    // values: 256 or 512 per row; blocks: room in blocks of 16 costs (0:
    // every slot's whole row); units: 0 for a store from the allocator that
    // does not grow, else a store in pages of the system's (all given back at
    // the end) that may grow to that many times the room (Grow; 1: never).
    // With `soft`, rows keep to the first part of the room until they need
    // more (Widen): a search whose paths merge soon then writes a few of the
    // store's pages, not all of them, and each page's first write costs the
    // system's time. Without `mapped` a store that may grow starts from the
    // allocator, which keeps it for the next search of the process, and
    // moves to the system's pages when it first grows.
    TBestKept(std::size_t slots, int values, std::size_t blocks = 0, std::size_t units = 0, bool soft = false,
              bool mapped = true)
        : Slots(slots), UnitSlots(slots), Shift(std::countr_zero(static_cast<unsigned>(values))),
          RowBlocks(static_cast<std::size_t>(2 * values)),
          Taken(blocks ? std::max(blocks, RowBlocks) : slots * RowBlocks),
          Blocks(soft ? std::min(Taken, std::max(Taken / kSoftPart, 4 * RowBlocks)) : Taken), UnitBlocks(Taken),
          MostBlocks(std::max<std::size_t>(units, 1) * Taken),
          Data(static_cast<TCost*>(units && mapped ? BestMapPages(StoreBytes(MostBlocks))
                                                   : TBestAligned<TCost>().allocate(Taken * 16)),
               {units && mapped ? MostBlocks : 0}),
          Meta(slots) {
        if (!Data) throw std::bad_alloc();
    }

    // Makes row t's slot for the blocks in `masks` (32, one per StepIndex
    // row), right after row t - 1's, or at the store's start when they do
    // not fit before its end.
    TMeta& Begin(std::size_t t, const std::uint32_t* masks) {
        TMeta& meta = At(t);
        std::size_t count = 0;
        std::size_t ones = 0;
        for (int n = 0; n < 32; ++n) {
            if (n == 0 || masks[n] != masks[n - 1]) ones = Ones(masks[n]); // rows alike are common
            meta.Mask[n] = masks[n];
            meta.First[n] = static_cast<std::uint16_t>(count);
            count += ones;
        }
        const bool span =
            OneRun(masks[0]) && std::all_of(masks, masks + 32, [&](std::uint32_t m) { return m == masks[0]; });
        meta.Lo = span ? 16 * std::countr_zero(masks[0]) : 0;
        meta.Hi = span ? meta.Lo + 16 * static_cast<int>(ones) : 0;
        const TMeta& before = At(t + Slots - 1);
        meta.Start = t > 0 && before.Start + before.Count + count <= Blocks ? before.Start + before.Count : 0;
        meta.Count = count;
        return meta;
    }

    // Where the block of `state` is kept in a row, or null when it is not.
    const TCost* BlockIn(const TMeta& meta, int state) const {
        const int n = state >> Shift;
        const int b = (state & ((1 << Shift) - 1)) / 16;
        const std::uint32_t mask = meta.Mask[n];
        if (!(mask >> b & 1)) return nullptr;
        return Data.get() + (meta.Start + meta.First[n] + Before(mask, b)) * 16;
    }
    // The stored blocks of row n from block b on, consecutive: where they go.
    TCost* Run(std::size_t t, int n, int b) { return const_cast<TCost*>(std::as_const(*this).Run(t, n, b)); }
    const TCost* Run(std::size_t t, int n, int b) const {
        const TMeta& meta = At(t);
        return Data.get() + (meta.Start + meta.First[n] + Before(meta.Mask[n], b)) * 16;
    }
    // The state's cost was computed at sample t, not left out.
    bool Computed(std::size_t t, int state) const {
        return At(t).Mask[state >> Shift] >> ((state & ((1 << Shift) - 1)) / 16) & 1;
    }
    TCost Value(std::size_t t, int state) const { return ValueIn(At(t), state); }
    // The same in a row already found (a slot is found by a division).
    TCost ValueIn(const TMeta& meta, int state) const {
        if (meta.Hi > meta.Lo) { // the traceback's common case, without counting blocks
            const int i = state & ((1 << Shift) - 1);
            if (i < meta.Lo || i >= meta.Hi) return meta.Floor;
            return Data[meta.Start * 16 +
                        static_cast<std::size_t>((state >> Shift) * (meta.Hi - meta.Lo) + i - meta.Lo)];
        }
        const TCost* block = BlockIn(meta, state);
        return block ? block[state % 16] : meta.Floor;
    }

    // The states of row t stored with a cost below `near`, in order.
    void Below(std::size_t t, TCost near, std::vector<int>& states) const {
        for (int n = 0; n < 32; ++n) {
            const TCost* block = Run(t, n, 0);
            for (std::uint32_t mask = At(t).Mask[n]; mask; mask &= mask - 1, block += 16)
                for (int k = 0; k < 16; ++k)
                    if (block[k] < near) states.push_back((n << Shift) + 16 * std::countr_zero(mask) + k);
        }
    }

    // Whether row t + 1 can be made, whatever it stores, without overwriting
    // rows `from`..t.
    bool Room(std::size_t from, std::size_t t) const {
        if (t + 1 - from >= Slots) return false;
        const std::size_t start = At(from).Start;
        const std::size_t end = At(t).Start + At(t).Count;
        if (end < start || (end == start && t > from)) return end + RowBlocks <= start; // the rows wrap round the store
        return end + RowBlocks <= Blocks || RowBlocks <= start;
    }

    // As much room again as the store had at first, and as many slots, rows
    // from..t kept; false (nothing changed) when it may grow no more.
    bool Grow(std::size_t from, std::size_t t) {
        if (!CanGrow()) return false;
        if (!Data.get_deleter().Mapped) { // from the allocator: into pages with room for all it may grow to
            auto* pages = static_cast<TCost*>(BestMapPages(StoreBytes(MostBlocks)));
            std::memcpy(pages, Data.get(), StoreBytes(Blocks));
            Data = std::unique_ptr<TCost[], TFree>(pages, {MostBlocks});
        }
        Taken += UnitBlocks;
        Extend(from, t, Taken - Blocks, UnitSlots); // the room not yet used too
        return true;
    }

    // Twice the room the rows use (at most what the store has), rows from..t
    // kept; false when they use all of it or are short of slots instead.
    bool Widen(std::size_t from, std::size_t t) {
        if (Blocks == Taken || t + 1 - from >= Slots) return false;
        Extend(from, t, std::min(Blocks, Taken - Blocks));
        return true;
    }

    bool CanGrow() const { return Taken + UnitBlocks <= MostBlocks; }

    TMeta& At(std::size_t t) { return Meta[t % Slots]; }
    const TMeta& At(std::size_t t) const { return Meta[t % Slots]; }
    std::size_t Bytes() const { return Taken * 16 * sizeof(TCost) + Meta.size() * sizeof(TMeta); }

private:
    // The store's first part that soft rows use at first.
    static constexpr std::size_t kSoftPart = 8;

    // `more` blocks of room and `slots` more slots for rows from..t. When
    // they wrap round the room's end, those before the wrap move up to its
    // new end, so that the new room lies between the last row and the first.
    void Extend(std::size_t from, std::size_t t, std::size_t more, std::size_t slots = 0) {
        std::size_t wrap = t + 1; // the first row at the store's start
        for (std::size_t u = from + 1; u <= t && wrap > t; ++u)
            if (At(u).Start < At(u - 1).Start) wrap = u;
        if (wrap <= t && more > 0) {
            const std::size_t first = At(from).Start;
            std::memmove(Data.get() + (first + more) * 16, Data.get() + first * 16,
                         (Blocks - first) * 16 * sizeof(TCost));
            for (std::size_t u = from; u < wrap; ++u) At(u).Start += more;
        }
        Blocks += more;
        if (slots == 0) return;
        // Rows keep their slot modulo the new count.
        std::vector<TMeta> meta(Slots + slots);
        for (std::size_t u = from; u <= t; ++u) meta[u % meta.size()] = At(u);
        Meta = std::move(meta);
        Slots += slots;
    }

    std::size_t Slots;
    std::size_t UnitSlots; // the first slots and store, by which both grow
    int Shift;             // values are 1 << Shift (256 or 512): states are split without dividing
    std::size_t RowBlocks; // blocks of a whole row: 32 * Values / 16
    std::size_t Taken;     // room held (Grow adds a unit)
    std::size_t Blocks;    // room the rows use, at most Taken (Widen)
    std::size_t UnitBlocks;
    std::size_t MostBlocks;
    static std::size_t StoreBytes(std::size_t blocks) { return blocks * 16 * sizeof(TCost); }
    struct TFree {
        std::size_t Mapped; // blocks of pages mapped, 0: allocated
        void operator()(TCost* data) const {
            if (Mapped)
                BestUnmapPages(data, StoreBytes(Mapped));
            else
                TBestAligned<TCost>().deallocate(data, 0); // cache-line aligned, as the mapped pages are
        }
    };
    std::unique_ptr<TCost[], TFree> Data; // only the stored blocks are ever read
    std::vector<TMeta> Meta;
};
