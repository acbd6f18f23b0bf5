/*
 * Asks an open stdio stream for its size and moves its read position, with 64-bit calls on Windows
 * and the POSIX ones elsewhere.
 */
#include "audio/SourceFileIo.h"

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <io.h>
#endif

std::optional<std::uint64_t> RegularFileSize(std::FILE* file) {
#ifdef _WIN32
    struct _stat64 info;
    if (_fstat64(_fileno(file), &info) != 0) return std::nullopt;
    if ((info.st_mode & _S_IFMT) == _S_IFDIR) return std::nullopt;
#else
    struct stat info;
    if (fstat(fileno(file), &info) != 0) return std::nullopt;
    // fopen succeeds on a folder here; reading it would fail later instead.
    if (S_ISDIR(info.st_mode)) return std::nullopt;
#endif
    if (info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool SeekSource(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
    // The seek calls take a signed offset: a value above INT64_MAX would turn negative in the
    // cast, so it is refused before the stream is touched.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}
