/*
 * Keeps bytes in a vector until a write would end past Limit, then in a scratch file for good.
 * Length bounds the reads in both states.
 */
#include "audio/ScratchSource.h"

#include <algorithm>
#include <cstring>
#include <new>

void TScratchSource::Write(std::uint64_t offset, const void* data, std::size_t size) {
    if (offset > Length) throw std::bad_alloc(); // a gap: a caller's fault, never reached
    const std::uint64_t end = offset + size;
    // With a Limit of 100 and 90 bytes held, appending 10 stays in memory; appending 11 first
    // copies the 90 to the file.
    if (!File && end > Limit) {
        File = std::make_unique<TScratchFile>();
        if (!File->Ok() || (!Held.empty() && !File->Write(0, Held.data(), Held.size()))) throw std::bad_alloc();
        Held = std::vector<std::uint8_t>(); // freed, not only cleared
    }
    if (File) {
        if (size > 0 && !File->Write(offset, data, size)) throw std::bad_alloc();
    } else {
        if (end > Held.size()) Held.resize(static_cast<std::size_t>(end));
        if (size > 0) std::memcpy(Held.data() + offset, data, size);
    }
    Length = std::max(Length, end);
}

void TScratchSource::Truncate(std::uint64_t size) {
    Length = std::min(Length, size);
    // A file keeps its bytes beyond Length, but ReadAt stops at Length and the next append
    // overwrites them.
    if (!File) Held.resize(static_cast<std::size_t>(Length));
}

std::size_t TScratchSource::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    if (offset >= Length) return 0;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(size, Length - offset));
    if (n == 0) return 0;
    if (!File) {
        std::memcpy(into, Held.data() + offset, n);
    } else if (!File->Read(offset, into, n)) {
        throw std::bad_alloc();
    }
    return n;
}

// A short read throws, so the caller never works on a partly filled block.
void ReadFloats(TScratchSource& store, std::uint64_t first, std::span<float> into) {
    if (store.ReadAt(first * sizeof(float), into.data(), into.size_bytes()) != into.size_bytes())
        throw std::bad_alloc();
}
