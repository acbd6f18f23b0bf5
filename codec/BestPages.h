#pragma once
// Memory straight from the system's pages, for the search's large stores:
// pages are only taken as they are first written, so room reserved for a
// store to grow into costs nothing until it is used, and all of it goes back
// to the system when the store is freed (the allocator would keep a freed
// block of this size for later, and the process would go on holding it).
#include <cstddef>

// Throws std::bad_alloc when the system has no room.
void* BestMapPages(std::size_t bytes);
void BestUnmapPages(void* pages, std::size_t bytes);
