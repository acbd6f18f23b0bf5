#pragma once
// An allocator of cache-line aligned storage: the search's rows are written
// by whole vectors of 64 bytes, and one that straddles two lines costs two
// stores (a row set of 128 KB came from the system's pages 16 bytes in).
#include <cstddef>
#include <new>

template <class T> struct TBestAligned {
    using value_type = T;
    static constexpr std::align_val_t Alignment{64};
    TBestAligned() = default;
    template <class U> TBestAligned(const TBestAligned<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(::operator new(count * sizeof(T), Alignment)); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, Alignment); }
    template <class U> bool operator==(const TBestAligned<U>&) const { return true; }
};
