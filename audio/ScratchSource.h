#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio/SourceReader.h"
#include "base/ScratchFile.h"

// Bytes made once and read back, perhaps rewritten in place: held in memory
// while they are few, moved to a scratch file (no name in any folder) once
// they pass heldBytes, so that memory stays flat in their length. A scratch
// file that cannot be made, written or read throws std::bad_alloc: it stands
// in for memory, and running out of it is running out of memory.
class TScratchSource : public TSourceReader {
public:
    static constexpr std::size_t kHeldBytes = std::size_t{4} << 20;
    explicit TScratchSource(std::size_t heldBytes = kHeldBytes) : Limit(heldBytes) {}

    // Writes at offset, which is at most Size(): the bytes are never sparse.
    void Write(std::uint64_t offset, const void* data, std::size_t size);
    void Append(const void* data, std::size_t size) { Write(Length, data, size); }
    // Forgets what lies beyond size bytes.
    void Truncate(std::uint64_t size);
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override;
    std::uint64_t Size() const override { return Length; }
    bool OnDisk() const { return File != nullptr; }

private:
    std::size_t Limit;
    std::vector<std::uint8_t> Held;
    std::unique_ptr<TScratchFile> File;
    std::uint64_t Length = 0;
};

// Floats kept in such a source, counted in samples.
inline void AppendFloats(TScratchSource& store, std::span<const float> samples) {
    store.Append(samples.data(), samples.size_bytes());
}
inline void WriteFloats(TScratchSource& store, std::uint64_t first, std::span<const float> samples) {
    store.Write(first * sizeof(float), samples.data(), samples.size_bytes());
}
// Reads samples [first, first + into.size()); all of them must be there.
void ReadFloats(TScratchSource& store, std::uint64_t first, std::span<float> into);
