#pragma once
// A long array for the exact search of a source too long to hold: pages of
// elements, a few of them in memory and the rest in an unnamed temporary
// file. Nothing goes to the file while every page fits in memory, so a short
// source never touches the disk. The search walks its samples and codes
// forward with short steps back, so a handful of pages serves it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <span>
#include <new>
#include <string>
#include <vector>

struct TBestPageShape {
    std::size_t Elements = std::size_t{1} << 16; // per page
    std::size_t InMemory = 8;                    // pages held at once
};

// The temporary file behind the pages: gone when closed, or at once on POSIX.
// No room for it counts as running out of memory (std::bad_alloc), which it
// stands in for.
class TBestSpillFile {
public:
    TBestSpillFile() {
#ifdef _WIN32
        // The C library's tmpfile() wants the drive's root, often not writable.
        std::random_device random;
        for (int attempt = 0; attempt < 16 && !File; ++attempt) {
            Path = (std::filesystem::temp_directory_path() / ("zovirava-best-" + std::to_string(random()) + ".tmp"))
                       .string();
            if (!std::filesystem::exists(Path)) File = std::fopen(Path.c_str(), "w+b");
        }
#else
        File = std::tmpfile();
#endif
        if (!File) throw std::bad_alloc();
    }
    TBestSpillFile(const TBestSpillFile&) = delete;
    TBestSpillFile& operator=(const TBestSpillFile&) = delete;
    ~TBestSpillFile() {
        std::fclose(File);
        if (!Path.empty()) std::filesystem::remove(Path);
    }
    void Write(std::uint64_t at, const void* data, std::size_t bytes) {
        if (!Seek(at) || std::fwrite(data, 1, bytes, File) != bytes)
            throw std::bad_alloc();
    }
    // Bytes the file does not hold yet read as zero.
    void Read(std::uint64_t at, void* data, std::size_t bytes) {
        std::size_t got = 0;
        if (Seek(at)) got = std::fread(data, 1, bytes, File);
        std::clearerr(File);
        std::fill(static_cast<unsigned char*>(data) + got, static_cast<unsigned char*>(data) + bytes, 0);
    }

private:
    bool Seek(std::uint64_t at) {
#ifdef _WIN32
        return _fseeki64(File, static_cast<long long>(at), SEEK_SET) == 0;
#else
        return fseeko(File, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
    }
    std::FILE* File = nullptr;
    std::string Path;
};

template <class T> class TBestPaged {
public:
    explicit TBestPaged(TBestPageShape shape = {}, std::size_t size = 0)
        : Shape{std::max<std::size_t>(shape.Elements, 1), std::max<std::size_t>(shape.InMemory, 1)}, Count(size) {}

    std::size_t size() const { return Count; }
    TBestPageShape PageShape() const { return Shape; }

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

    // Elements from k on, as far as their page goes (at most `most`).
    std::span<const T> Run(std::size_t k, std::size_t most) const {
        const std::size_t at = k % Shape.Elements;
        const std::size_t take = std::min({most, Shape.Elements - at, Count - std::min(k, Count)});
        return {Page(k / Shape.Elements, false) + at, take};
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
        if (Slots.size() < Shape.InMemory) {
            Slots.push_back({index, 0, false, std::make_unique<T[]>(Shape.Elements)});
            Last = Slots.size() - 1;
            if (Spill) Spill->Read(std::uint64_t{index} * bytes, Slots[Last].Data.get(), bytes);
            return &Slots[Last];
        }
        Last = static_cast<std::size_t>(
            std::min_element(Slots.begin(), Slots.end(), [](const TSlot& a, const TSlot& b) { return a.Used < b.Used; }) -
            Slots.begin());
        TSlot& slot = Slots[Last];
        if (!Spill) Spill = std::make_unique<TBestSpillFile>();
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
    mutable std::unique_ptr<TBestSpillFile> Spill;
};
