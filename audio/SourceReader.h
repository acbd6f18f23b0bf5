#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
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
// served from memory, so its memory grows with its length, up to a limit.
class TFileSource : public TSourceReader {
public:
    TFileSource(TFilePtr file, std::uint64_t size) : File(std::move(file)), FileSize(size) {}
    // A stream's bytes in pieces of kStreamPiece bytes, the last one shorter
    // (pieces, not one buffer, so that a long stream is never copied to grow).
    explicit TFileSource(std::vector<std::vector<std::uint8_t>> held, bool cutShort = false);
    std::size_t ReadAt(std::uint64_t offset, void* into, std::size_t size) override;
    std::uint64_t Size() const override { return FileSize; }
    // A stream that went on beyond the limit it was read to: Size() is the limit.
    bool CutShort() const { return Cut; }
    static constexpr std::size_t kStreamPiece = 1 << 20;

private:
    TFilePtr File;
    std::uint64_t FileSize;
    std::vector<std::vector<std::uint8_t>> Held; // a stream's bytes, when there is no file to seek in
    bool Cut = false;
    // Where the file stands after the last read: reads that follow on need no
    // seek, which would drop the stream's buffer (the sound-file library reads
    // a few bytes at a time).
    std::optional<std::uint64_t> Position;
};

// The most bytes of a stream that are kept: a wave whose 32-bit data size is
// full, with room for its chunks. The largest source any stream for the chip
// comes from is smaller (a work buffer holds at most 2^31 - 1 samples), so a
// longer stream can only be refused, and is, as soon as it passes this size.
inline constexpr std::uint64_t kMaxStreamedSourceBytes = (std::uint64_t{1} << 32) + (std::uint64_t{1} << 20);

// Opens a source for reading; nothing when it cannot be opened or is a folder.
// A stream is read up to streamLimit bytes and one more, to tell whether it
// goes on.
std::unique_ptr<TFileSource> OpenSourceFile(const std::string& utf8Path,
                                            std::uint64_t streamLimit = kMaxStreamedSourceBytes);

// Whether the source can be opened, without reading from it (a pipe given as
// a source must keep its bytes for the conversion).
bool CanOpenSource(const std::string& utf8Path);
