#include "base/ScratchFile.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

#include "base/Paths.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <cstdlib>
#include <unistd.h>
#endif

std::string ScratchFolder() {
#ifdef _WIN32
    // Named even when it is missing, so that a failure can say which folder
    // it was (the library's temp_directory_path refuses a missing one).
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return std::string();
    std::wstring folder(buffer, length);
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return Utf8FromPath(std::filesystem::path(folder));
#else
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
#endif
}

std::FILE* OpenScratchStream() {
    const std::string folder = ScratchFolder();
    if (folder.empty()) return nullptr;
#ifdef _WIN32
    // The C library's tmpfile() wants the drive's root, which is seldom
    // writable; a unique name in the temporary folder, deleted on closing.
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path path = PathFromUtf8(folder) / ("zovirava-" + std::to_string(random()) + ".tmp");
        const int fd = _wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT | _O_TEMPORARY,
                              _S_IREAD | _S_IWRITE);
        if (fd < 0) continue;
        if (std::FILE* file = _fdopen(fd, "w+b")) return file;
        _close(fd);
    }
    return nullptr;
#else
    // tmpfile() would always take /tmp, whatever TMPDIR says.
    std::string name = folder + (folder.back() == '/' ? "" : "/") + "zovirava-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return nullptr;
    ::unlink(name.c_str());
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) ::close(fd);
    return file;
#endif
}

TScratchFile::TScratchFile() : File(OpenScratchStream()) {}

TScratchFile::~TScratchFile() {
    if (File) std::fclose(File);
}

bool TScratchFile::Seek(std::uint64_t at) {
#ifdef _WIN32
    return File && _fseeki64(File, static_cast<long long>(at), SEEK_SET) == 0;
#else
    return File && fseeko(File, static_cast<off_t>(at), SEEK_SET) == 0;
#endif
}

bool TScratchFile::Write(std::uint64_t at, const void* data, std::size_t size) {
    return Seek(at) && std::fwrite(data, 1, size, File) == size;
}

bool TScratchFile::Read(std::uint64_t at, void* data, std::size_t size) {
    if (!Seek(at)) return false;
    const std::size_t got = std::fread(data, 1, size, File);
    const bool failed = std::ferror(File) != 0;
    // The error mark is saved in failed before this wipes it; left set, it would make later good
    // reads report failure.
    std::clearerr(File);
    std::fill(static_cast<unsigned char*>(data) + got, static_cast<unsigned char*>(data) + size, 0);
    return !failed;
}
