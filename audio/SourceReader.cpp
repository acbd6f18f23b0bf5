#include "audio/SourceReader.h"

#include <algorithm>
#include <cstring>

#include "audio/SourceFileIo.h"
#include "base/Paths.h"

std::size_t TMemorySource::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    if (offset >= Bytes.size()) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, Bytes.size() - offset));
    if (n > 0) std::memcpy(into, Bytes.data() + offset, n);
    return n;
}

std::size_t TFileSource::ReadAt(std::uint64_t offset, void* into, std::size_t size) {
    if (size == 0 || !SeekSource(File.get(), offset)) return 0;
    return std::fread(into, 1, size, File.get());
}

std::unique_ptr<TFileSource> OpenSourceFile(const std::string& utf8Path) {
    TFilePtr file(OpenFileUtf8(utf8Path, "rb"));
    if (!file) return nullptr;
    const std::optional<std::uint64_t> size = RegularFileSize(file.get());
    if (!size) return nullptr;
    return std::make_unique<TFileSource>(std::move(file), *size);
}
