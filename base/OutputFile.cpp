#include "base/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/Paths.h"

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

std::string WriteFailedMessage(const std::string& path) {
    return "Can't write file \"" + path + "\" completely (disk full or I/O error); it was not saved.";
}

std::string CantCreateMessage(const std::string& path) { return "Can't creat file \"" + path + "\"."; }

namespace {

// A name in the destination folder that no other writer uses.
std::string TemporaryName(const std::string& finalPath) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937 random{std::random_device{}()};
    return FolderPart(finalPath) + ".zovirava-" + std::to_string(random() % 1000000000u) + "-" +
           std::to_string(counter++) + ".tmp";
}

std::FILE* CreateExclusive(const std::string& path) {
#ifdef _WIN32
    return OpenFileUtf8(path, "wbx");
#else
    // open() rather than mkstemp() so that the finished file gets the usual
    // permissions of the user's umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
#endif
}

bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return ::fsync(fileno(f)) == 0 || errno == EINVAL; // EINVAL: not a syncable file
#endif
}

} // namespace

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Create(const std::string& finalPath) {
    Discard();
    Final = finalPath;
    Failed = false;
    Completed = false;
    if (finalPath.empty() || IsFolderSeparator(finalPath.back())) return false;

    std::error_code ec;
    const fs::path target = PathFromUtf8(finalPath);
    const fs::file_status status = fs::symlink_status(target, ec);
    if (fs::is_directory(status)) return false;
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        // A device, pipe or link: never rename over it, write into it instead.
        File = OpenFileUtf8(finalPath, "wb");
        Temporary.clear();
        return File != nullptr;
    }
    for (int attempt = 0; attempt < 100 && !File; ++attempt) {
        Temporary = TemporaryName(finalPath);
        File = CreateExclusive(Temporary);
        if (!File && errno != EEXIST) break;
    }
    if (!File) Temporary.clear();
    return File != nullptr;
}

bool TOutputFile::Write(const void* data, std::size_t size) {
    if (!File || Failed) return false;
    if (size > 0 && std::fwrite(data, 1, size, File) != size) Failed = true;
    return !Failed;
}

bool TOutputFile::Complete() {
    if (Completed) return true;
    if (!File) return false;
    bool ok = !Failed && FlushToDisk(File);
    ok = (std::fclose(File) == 0) && ok;
    File = nullptr;
    if (!ok) {
        Discard();
        return false;
    }
    Completed = true;
    return true;
}

bool TOutputFile::Commit() {
    if (!Complete()) return false;
    Completed = false;
    if (Temporary.empty()) return true; // written in place
    std::error_code ec;
    fs::rename(PathFromUtf8(Temporary), PathFromUtf8(Final), ec);
    if (ec) {
        fs::remove(PathFromUtf8(Temporary), ec);
        Temporary.clear();
        return false;
    }
    Temporary.clear();
    return true;
}

void TOutputFile::Discard() {
    Completed = false;
    if (File) {
        std::fclose(File);
        File = nullptr;
    }
    if (!Temporary.empty()) {
        std::error_code ec;
        fs::remove(PathFromUtf8(Temporary), ec);
        Temporary.clear();
    }
}
