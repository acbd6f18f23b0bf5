#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Where a reader takes a source's bytes from: a file, or memory (tests and
// fuzzing). Reads are positional, so a reader never depends on where an
// earlier read left off.
class TSourceReader {
public:
    virtual ~TSourceReader() = default;
    // Copies up to size bytes from offset; the number of bytes that arrived.
    virtual std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) = 0;
    virtual std::uint64_t Size() const = 0;
};

class TMemorySource : public TSourceReader {
public:
    explicit TMemorySource(std::span<const std::uint8_t> bytes) : Bytes(bytes) {}
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override;
    std::uint64_t Size() const override { return Bytes.size(); }

private:
    std::span<const std::uint8_t> Bytes;
};

struct TFileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// A regular file is read where it lies. A pipe, FIFO or terminal cannot be
// read twice or out of order: it is read to its end when opened and then
// served from memory, so its memory grows with its length.
class TFileSource : public TSourceReader {
public:
    TFileSource(TFilePtr file, std::uint64_t size) : File(std::move(file)), FileSize(size) {}
    explicit TFileSource(std::vector<std::uint8_t> held) : FileSize(held.size()), Held(std::move(held)) {}
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override;
    std::uint64_t Size() const override { return FileSize; }

private:
    TFilePtr File;
    std::uint64_t FileSize;
    std::vector<std::uint8_t> Held; // a stream's bytes, when there is no file to seek in
};

// Opens a source for reading; nothing when it cannot be opened or is a folder.
std::unique_ptr<TFileSource> OpenSourceFile(const std::string& utf8Path);

// Whether the source can be opened, without reading from it (a pipe given as
// a source must keep its bytes for the conversion).
bool CanOpenSource(const std::string& utf8Path);
