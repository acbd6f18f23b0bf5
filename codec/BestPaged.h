#pragma once
// A long array for the exact search of a source too long to hold: pages of
// elements, a few of them in memory and the rest in a store the caller gives
// (a temporary file). Nothing goes to the store while every page fits in
// memory, so a short source never touches the disk. The search walks its
// samples and codes forward with short steps back, so a handful of pages
// serves it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

// Where the pages that do not fit in memory go (the caller's temporary file).
// Bytes never written read as zero. Throws std::bad_alloc when it has no room:
// it stands in for memory.
class TBestPageStore {
public:
    virtual ~TBestPageStore() = default;
    virtual void Write(std::uint64_t at, const void* data, std::size_t bytes) = 0;
    virtual void Read(std::uint64_t at, void* data, std::size_t bytes) = 0;
};

struct TBestPageShape {
    std::size_t Elements = std::size_t{1} << 16; // per page
    std::size_t InMemory = 8;                    // pages held at once
    // Makes the store when the pages first outgrow memory; without one every
    // page stays in memory.
    std::function<std::unique_ptr<TBestPageStore>()> MakeStore;
};

template <class T> class TBestPaged {
public:
    explicit TBestPaged(TBestPageShape shape = {}, std::size_t size = 0) : Shape(std::move(shape)), Count(size) {
        Shape.Elements = std::max<std::size_t>(Shape.Elements, 1);
        Shape.InMemory = std::max<std::size_t>(Shape.InMemory, 1);
    }

    std::size_t size() const { return Count; }
    const TBestPageShape& PageShape() const { return Shape; }

    T operator[](std::size_t k) const { return Page(k / Shape.Elements, false)[k % Shape.Elements]; }
    void Set(std::size_t k, T value) { Page(k / Shape.Elements, true)[k % Shape.Elements] = value; }

    void Append(std::span<const T> values) {
        while (!values.empty()) {
            const std::size_t at = Count % Shape.Elements;
            const std::size_t take = std::min(values.size(), Shape.Elements - at);
            T* page = Page(Count / Shape.Elements, true);
            std::copy_n(values.data(), take, page + at);
            Count += take;
            values = values.subspan(take);
        }
    }

private:
    struct TSlot {
        std::size_t Index = 0;
        std::uint64_t Used = 0; // when last touched, for evicting the stalest
        bool Dirty = false;
        std::unique_ptr<T[]> Data;
    };

    // The page in memory, read in (or new) when it is not. Const because a
    // read may swap pages: what the array holds does not change.
    T* Page(std::size_t index, bool write) const {
        TSlot* slot = Last < Slots.size() && Slots[Last].Index == index ? &Slots[Last] : Find(index);
        slot->Used = ++Clock;
        slot->Dirty |= write;
        return slot->Data.get();
    }

    TSlot* Find(std::size_t index) const {
        for (std::size_t k = 0; k < Slots.size(); ++k)
            if (Slots[k].Index == index) {
                Last = k;
                return &Slots[k];
            }
        const std::size_t bytes = Shape.Elements * sizeof(T);
        if (Slots.size() < Shape.InMemory || (!Spill && !Shape.MakeStore)) {
            Slots.push_back({index, 0, false, std::make_unique<T[]>(Shape.Elements)});
            Last = Slots.size() - 1;
            if (Spill) Spill->Read(std::uint64_t{index} * bytes, Slots[Last].Data.get(), bytes);
            return &Slots[Last];
        }
        Last =
            static_cast<std::size_t>(std::min_element(Slots.begin(), Slots.end(),
                                                      [](const TSlot& a, const TSlot& b) { return a.Used < b.Used; }) -
                                     Slots.begin());
        TSlot& slot = Slots[Last];
        if (!Spill) Spill = Shape.MakeStore();
        if (slot.Dirty) Spill->Write(std::uint64_t{slot.Index} * bytes, slot.Data.get(), bytes);
        slot.Index = index;
        slot.Dirty = false;
        Spill->Read(std::uint64_t{index} * bytes, slot.Data.get(), bytes);
        return &slot;
    }

    TBestPageShape Shape;
    std::size_t Count = 0;
    mutable std::vector<TSlot> Slots;
    mutable std::size_t Last = 0;
    mutable std::uint64_t Clock = 0;
    mutable std::unique_ptr<TBestPageStore> Spill;
};
