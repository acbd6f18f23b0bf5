/*
 * Hands out zero-filled, private read-write pages and releases them whole; the caller keeps the
 * size, which munmap needs.
 */
#include "codec/BestPages.h"

#include <new>

// The system's header stays here: it defines words such as `near` as macros.
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

void* BestMapPages(std::size_t bytes) {
#ifdef _WIN32
    void* pages = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!pages) throw std::bad_alloc();
#else
    // MAP_NORESERVE asks for no swap to be set aside up front.
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure as MAP_FAILED, which is not null.
    if (pages == MAP_FAILED) throw std::bad_alloc();
#endif
    return pages;
}

void BestUnmapPages(void* pages, std::size_t bytes) {
    if (!pages) return;
#ifdef _WIN32
    (void)bytes;
    // MEM_RELEASE requires size 0 and frees the whole reservation.
    VirtualFree(pages, 0, MEM_RELEASE);
#else
    munmap(pages, bytes);
#endif
}
