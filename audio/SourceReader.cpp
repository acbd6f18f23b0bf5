/*
 * Serves bytes by absolute offset from a memory span, an open file or the held pieces of a stream.
 * OpenSourceFile picks between the last two: what is neither a folder nor a regular file is
 * drained into pieces at once, while a regular file stays open and is read on demand. ReadAt then
 * takes the file path when a file handle is held and the piece path otherwise.
 */
#include "audio/SourceReader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "audio/SourceFileIo.h"
#include "base/Paths.h"

namespace {

#ifdef _WIN32
// With these two answers OpenSourceFile never takes its stream branch on Windows; RegularFileSize
// alone decides there.
bool IsRegularFile(std::FILE*) { return true; }
bool IsFolder(std::FILE*) { return false; }
#else
bool IsRegularFile(std::FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(std::FILE* file) {
    struct stat info;
    return fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode);
}
#endif

} // namespace

std::size_t TMemorySource::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    if (offset >= Bytes.size()) return 0;
    // The minimum is taken in 64 bits: 4 bytes asked at offset 8 of 10 give 2.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, Bytes.size() - offset));
    if (n > 0) std::memcpy(into, Bytes.data() + offset, n);
    return n;
}

TFileSource::TFileSource(std::vector<std::vector<std::uint8_t>> held, bool cutShort)
    : FileSize(0), Held(std::move(held)), Cut(cutShort) {
    for (const auto& piece : Held) FileSize += piece.size();
}

std::size_t TFileSource::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    if (File) {
        if (size == 0) return 0;
        // An unset Position differs from every offset, so the first read, and the one after a
        // short read or failed seek, seeks anew.
        if (Position != offset && !SeekSource(File.get(), offset)) {
            Position.reset();
            return 0;
        }
        const std::size_t got = std::fread(into, 1, size, File.get());
        // After a short read the stream's state is not worth trusting.
        if (got == size)
            Position = offset + got;
        else
            Position.reset();
        return got;
    }
    auto* out = static_cast<std::uint8_t*>(into);
    std::size_t done = 0;
    while (done < size && offset + done < FileSize) {
        const std::uint64_t at = offset + done;
        // Division finds the piece only because each one before the last is full: offset 1048580
        // is byte 4 of piece 1.
        const auto& piece = Held[static_cast<std::size_t>(at / kStreamPiece)];
        const std::size_t from = static_cast<std::size_t>(at % kStreamPiece);
        if (from >= piece.size()) break;
        const std::size_t n = std::min(size - done, piece.size() - from);
        std::memcpy(out + done, piece.data() + from, n);
        done += n;
    }
    return done;
}

std::unique_ptr<TFileSource> OpenSourceFile(const std::string& utf8Path, std::uint64_t streamLimit) {
    TFilePtr file(OpenFileUtf8(utf8Path, "rb"));
    if (!file) return nullptr;
    if (!IsFolder(file.get()) && !IsRegularFile(file.get())) {
        constexpr std::size_t kPiece = TFileSource::kStreamPiece;
        std::vector<std::vector<std::uint8_t>> held;
        std::uint64_t total = 0;
        for (;;) {
            std::vector<std::uint8_t> piece(kPiece);
            std::size_t got = 0;
            // A pipe may hand over less than was asked, so reads repeat until the piece is full or
            // nothing more comes; a partly filled piece therefore marks the end.
            for (std::size_t n; got < kPiece && (n = std::fread(piece.data() + got, 1, kPiece - got, file.get())) > 0;)
                got += n;
            // total never exceeds streamLimit, so the subtraction cannot wrap. A stream that ends
            // exactly at the limit passes and is not marked as cut.
            if (total + got > streamLimit) {
                piece.resize(static_cast<std::size_t>(streamLimit - total));
                held.push_back(std::move(piece));
                return std::make_unique<TFileSource>(std::move(held), true);
            }
            total += got;
            piece.resize(got);
            if (got > 0) held.push_back(std::move(piece));
            if (got < kPiece) break;
        }
        return std::make_unique<TFileSource>(std::move(held));
    }
    const std::optional<std::uint64_t> size = RegularFileSize(file.get());
    if (!size) return nullptr;
    return std::make_unique<TFileSource>(std::move(file), *size);
}

bool CanOpenSource(const std::string& utf8Path) {
    std::error_code ec;
    const std::filesystem::path path = PathFromUtf8(utf8Path);
    if (std::filesystem::is_directory(path, ec)) return false;
    // Opening a FIFO could block until a writer appears, so its existence is enough.
    if (!std::filesystem::is_regular_file(path, ec) && std::filesystem::exists(path, ec)) return true;
    return TFilePtr(OpenFileUtf8(utf8Path, "rb")) != nullptr;
}
