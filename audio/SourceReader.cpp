#include "audio/SourceReader.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "audio/SourceFileIo.h"
#include "base/Paths.h"

namespace {

#ifdef _WIN32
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
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, Bytes.size() - offset));
    if (n > 0) std::memcpy(into, Bytes.data() + offset, n);
    return n;
}

std::size_t TFileSource::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    if (!File) return TMemorySource(Held).ReadAt(offset, into, size);
    if (size == 0 || !SeekSource(File.get(), offset)) return 0;
    return std::fread(into, 1, size, File.get());
}

std::unique_ptr<TFileSource> OpenSourceFile(const std::string& utf8Path) {
    TFilePtr file(OpenFileUtf8(utf8Path, "rb"));
    if (!file) return nullptr;
    if (!IsFolder(file.get()) && !IsRegularFile(file.get())) {
        std::vector<std::uint8_t> held;
        std::uint8_t chunk[1 << 16];
        for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;)
            held.insert(held.end(), chunk, chunk + got);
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
    if (!std::filesystem::is_regular_file(path, ec) && std::filesystem::exists(path, ec)) return true;
    return TFilePtr(OpenFileUtf8(utf8Path, "rb")) != nullptr;
}
