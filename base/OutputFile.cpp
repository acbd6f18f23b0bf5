#include "base/OutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "base/Paths.h"
#include "base/TemporaryRegistry.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <cwctype>
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <csignal>
#include <dirent.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

long ProcessId() {
#ifdef _WIN32
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(::getpid());
#endif
}

// FNV-1a: short, stable across runs and platforms.
std::string NameHash(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    static const char kHex[] = "0123456789abcdef";
    std::string out(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kHex[hash & 15];
    return out;
}

} // namespace

std::string TemporaryPrefix(const std::string& fileName) { return ".zovirava-" + NameHash(fileName) + "-"; }

std::string OutputSetLockName(const std::string& binaryName) { return ".zovirava-" + NameHash(binaryName) + ".lock"; }

namespace {

// A name in the destination folder that no other writer uses. It carries a
// hash of the final name and the writer's process id, so that a later run
// can tell the temporaries of its own outputs that nobody writes any more.
std::string TemporaryName(const std::string& finalPath) {
    static std::atomic<unsigned> counter{0};
    return FolderPart(finalPath) + TemporaryPrefix(FileNamePart(finalPath)) + std::to_string(ProcessId()) + "-" +
           std::to_string(counter++) + ".tmp";
}

std::FILE* CreateExclusive(const std::string& path) {
#ifdef _WIN32
    // _wopen rather than fopen's "x", which the older C runtime does not know.
    const int fd = _wopen(PathFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* f = _fdopen(fd, "wb");
    if (!f) _close(fd);
    return f;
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

// Follows a chain of symbolic links to the file it ends at, which need not
// exist yet; the path itself when it is no link. Empty for a loop.
fs::path LinkTarget(const fs::path& path) {
    fs::path at = path;
    std::error_code ec;
    for (int hops = 0; hops < 40; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) return {};
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return {};
}

// True for the names Windows keeps for its devices in every folder (NUL,
// CON, COM1...; with any extension), which the file system does not list.
bool IsReservedDeviceName([[maybe_unused]] const fs::path& path) {
#ifdef _WIN32
    std::wstring stem = path.stem().native();
    for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towupper(c));
    if (stem == L"NUL" || stem == L"CON" || stem == L"PRN" || stem == L"AUX") return true;
    return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'1' &&
           stem[3] <= L'9';
#else
    return false;
#endif
}

// Opens an existing device or FIFO for writing in place. A FIFO is opened
// without blocking, so that one nobody reads from fails at once instead of
// waiting for a reader forever.
std::FILE* OpenInPlace(const fs::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wb");
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    return f;
#endif
}

bool FlushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    if (_commit(_fileno(f)) == 0) return true;
    // A device (NUL, a console) has nothing to commit.
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK;
#else
    return ::fsync(fileno(f)) == 0 || errno == EINVAL; // EINVAL: not a syncable file
#endif
}

} // namespace

bool CanCreateOutput(const std::string& finalPath) {
    if (finalPath.empty() || IsFolderSeparator(finalPath.back())) return false;
    const std::string folder = FolderPart(finalPath);
    std::error_code ec;
    if (!folder.empty() && !fs::is_directory(PathFromUtf8(folder), ec)) return false;
    // The temporary's short name would pass; only the rename would then fail.
#ifdef _WIN32
    constexpr std::size_t kLongestName = 255; // UTF-16 units, on every Windows file system
    if (PathFromUtf8(FileNamePart(finalPath)).native().size() > kLongestName) return false;
#else
    const long longest = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (longest > 0 && FileNamePart(finalPath).size() > static_cast<std::size_t>(longest)) return false;
#endif
    return true;
}

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Create(const std::string& finalPath) {
    Discard();
    Final = finalPath;
    Failed = false;
    Completed = false;
    CompletedDigest.reset();

    if (!CanCreateOutput(finalPath)) return false;

    // A link keeps pointing where it did: what it ends at is replaced whole.
    const fs::path target = LinkTarget(PathFromUtf8(finalPath));
    if (target.empty()) return false;
    Target = Utf8FromPath(target);
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    if (fs::is_directory(status)) return false;
    if ((fs::exists(status) && !fs::is_regular_file(status)) || IsReservedDeviceName(target)) {
        // A device or FIFO: never rename over it, write into it instead.
        File = OpenInPlace(target);
        Temporary.clear();
        return File != nullptr;
    }
    for (int attempt = 0; attempt < 100 && !File; ++attempt) {
        Temporary = TemporaryName(Target);
        File = CreateExclusive(Temporary);
        if (!File && errno != EEXIST) break;
    }
    if (!File) {
        Temporary.clear();
        return false;
    }
    NativeTemporary = PathFromUtf8(Temporary);
    Slot = RegisterTemporary(NativeTemporary.c_str());
    return true;
}

void TOutputFile::ForgetTemporary() {
    UnregisterTemporary(Slot);
    Slot = -1;
    NativeTemporary.clear();
    Temporary.clear();
}

bool TOutputFile::Write(const void* data, std::size_t size) {
    if (!File || Failed) return false;
    if (size > 0 && std::fwrite(data, 1, size, File) != size) Failed = true;
    return !Failed;
}

bool TOutputFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (!File || Failed || Temporary.empty()) return false;
#ifdef _WIN32
    const bool ok = _fseeki64(File, static_cast<__int64>(offset), SEEK_SET) == 0 &&
                    std::fwrite(data, 1, size, File) == size && _fseeki64(File, 0, SEEK_END) == 0;
#else
    const bool ok = fseeko(File, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                    std::fwrite(data, 1, size, File) == size && fseeko(File, 0, SEEK_END) == 0;
#endif
    if (!ok) Failed = true;
    return ok;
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
    if (WantDigest && !Temporary.empty()) CompletedDigest = DigestOfFile(Temporary);
    return true;
}

bool TOutputFile::Commit() {
    if (!Complete()) return false;
    Completed = false;
    if (Temporary.empty()) return true; // written in place
    std::error_code renamed;
    fs::rename(NativeTemporary, PathFromUtf8(Target), renamed);
    if (renamed) {
        // Its own error code: the removal's success must not hide the failed rename.
        std::error_code removed;
        fs::remove(NativeTemporary, removed);
    }
    ForgetTemporary();
    return !renamed;
}

void TOutputFile::Discard() {
    Completed = false;
    if (File) {
        std::fclose(File);
        File = nullptr;
    }
    if (!Temporary.empty()) {
        std::error_code ec;
        fs::remove(NativeTemporary, ec);
        ForgetTemporary();
    }
}

bool CanCreateOutputNow(const std::string& finalPath) {
    if (!CanCreateOutput(finalPath)) return false;
    const fs::path target = LinkTarget(PathFromUtf8(finalPath));
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    // A device or FIFO is not opened to find out: a reader would see its end.
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) return true;
    TOutputFile trial;
    return trial.Create(finalPath); // and gone with it
}

void RemoveStaleTemporaries(const std::vector<std::string>& outputs) {
#ifndef _WIN32
    std::map<std::string, std::set<std::string>> prefixes; // folder -> prefixes of its outputs
    for (const std::string& output : outputs) {
        const fs::path target = LinkTarget(PathFromUtf8(output));
        if (target.empty()) continue;
        const std::string path = Utf8FromPath(target);
        prefixes[FolderPart(path)].insert(TemporaryPrefix(FileNamePart(path)));
    }
    const long self = ProcessId();
    for (const auto& [folder, names] : prefixes) {
        std::error_code ec;
        for (fs::directory_iterator it(PathFromUtf8(folder.empty() ? "." : folder), ec), end; !ec && it != end;
             it.increment(ec)) {
            const std::string name = Utf8FromPath(it->path().filename());
            constexpr std::size_t kPrefixSize = sizeof(".zovirava-") - 1 + 16 + 1;
            if (name.size() <= kPrefixSize || !name.ends_with(".tmp") || !names.count(name.substr(0, kPrefixSize)))
                continue;
            char* after = nullptr;
            const long pid = std::strtol(name.c_str() + kPrefixSize, &after, 10);
            if (pid <= 0 || pid == self || *after != '-') continue;
            // Only a writer that is gone: a living one may still rename it into place.
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            std::error_code removed;
            fs::remove(it->path(), removed);
        }
    }
#else
    // No sweep on Windows: without kill(pid, 0) a living writer's temporary
    // cannot be told from a gone one's, and only gone ones may be removed.
    (void)outputs;
#endif
}
