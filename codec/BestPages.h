#pragma once
// Memory straight from the system's pages, for the search's large stores:
// pages are only taken as they are first written, so room reserved for a
// store to grow into costs nothing until it is used, and all of it goes back
// to the system when the store is freed (the allocator would keep a freed
// block of this size for later, and the process would go on holding it).
#include <cstddef>
#include <new>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

// Throws std::bad_alloc when the system has no room.
inline void* BestMapPages(std::size_t bytes) {
#ifdef _WIN32
    void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) throw std::bad_alloc();
#else
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
#endif
    return pages;
}

inline void BestUnmapPages(void* pages, std::size_t bytes) {
    if (!pages) return;
#ifdef _WIN32
    (void)bytes;
    VirtualFree(pages, 0, MEM_RELEASE);
#else
    munmap(pages, bytes);
#endif
}
