#pragma once
// The exact search's cost rows of one sample, and the aligned storage they
// live in.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

// An allocator of cache-line aligned storage: the search's rows are written
// by whole vectors of 64 bytes, and one that straddles two lines costs two
// stores (a row set of 128 KB came from the system's pages 16 bytes in).
template <class T> struct TBestAligned {
    using value_type = T;
    static constexpr std::align_val_t Alignment{64};
    TBestAligned() = default;
    template <class U> TBestAligned(const TBestAligned<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), Alignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, Alignment); }
    template <class U> bool operator==(const TBestAligned<U>&) const { return true; }
};

template <class TCost> using TBestRowStore = std::vector<TCost, TBestAligned<TCost>>;

// Padded cost rows and their smallest entry. Filled: every value outside
// Lo..Hi-1 holds Floor, so the next fill only touches what changed.
template <class TCost> struct TBestCosts {
    TBestRowStore<TCost> Rows;
    TCost Least = 0;
    bool Filled = false;
    int Lo = 0;
    int Hi = 0;
    TCost Floor = 0;
    std::vector<TCost> Mins; // each block's smallest cost (TBestBlocks), when MinsValid
    bool MinsValid = false;
    // Made by blocks, a row with no block computed is written only once a
    // step reads it: bit n, row n's values are its blocks' entries in Mins,
    // not yet written.
    std::uint32_t Unfilled = 0;
};
