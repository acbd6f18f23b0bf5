/*
 * Gives tests a scratch folder, wave images built in memory, whole-file reading and writing, and a
 * file that resists replacement. The two builders that take typed samples turn them into bytes and
 * pass through MakeWave, which lays out the header field by field. The last class has one body for
 * Windows and one for Linux, and in both the destructor undoes only what the constructor managed
 * to do.
 */
#include "support/TestFiles.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <random>

#include "base/Paths.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TTempDir::TTempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    // The counter keeps folders apart within one process even if the random number repeats; the
    // random number keeps apart processes whose counters both start at 0.
    Root = fs::temp_directory_path() / ("zovirava-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
    fs::create_directories(Root);
}

TTempDir::~TTempDir() {
    // With an error_code a failed removal is not thrown, which would end the program from a
    // destructor.
    std::error_code ec;
    fs::remove_all(Root, ec);
}

std::string TTempDir::File(const std::string& name) const { return Folder() + name; }

std::string TTempDir::Folder() const { return WithTrailingSeparator(Utf8FromPath(Root)); }

std::vector<std::string> TTempDir::List() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Root)) names.push_back(Utf8FromPath(e.path().filename()));
    // directory_iterator promises no order, so tests can compare the list only once it is sorted.
    std::sort(names.begin(), names.end());
    return names;
}

static void Put16(std::vector<std::uint8_t>& v, std::uint16_t x) {
    v.push_back(x & 0xFF);
    v.push_back(x >> 8);
}
static void Put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back((x >> (8 * i)) & 0xFF);
}

std::vector<std::uint8_t> MakeWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                   const std::vector<std::uint8_t>& data, std::uint16_t formatTag) {
    std::vector<std::uint8_t> v;
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    for (char c : std::string("RIFF")) v.push_back(c);
    // The RIFF size leaves out its own 8 bytes of id and size field: 44 - 8 = 36, plus the data.
    Put32(v, static_cast<std::uint32_t>(data.size() + 36));
    for (char c : std::string("WAVEfmt ")) v.push_back(c);
    Put32(v, 16);
    Put16(v, formatTag);
    Put16(v, channels);
    Put32(v, rate);
    Put32(v, rate * align);
    Put16(v, align);
    Put16(v, bits);
    for (char c : std::string("data")) v.push_back(c);
    Put32(v, static_cast<std::uint32_t>(data.size()));
    v.insert(v.end(), data.begin(), data.end());
    return v;
}

std::vector<std::uint8_t> MakeWave16(std::uint16_t channels, std::uint32_t rate,
                                     const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> data;
    for (std::int16_t s : samples) Put16(data, static_cast<std::uint16_t>(s));
    return MakeWave(channels, rate, 16, data);
}

std::vector<std::uint8_t> MakeWave8(std::uint16_t channels, std::uint32_t rate,
                                    const std::vector<std::uint8_t>& samples) {
    return MakeWave(channels, rate, 8, samples);
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadText(const std::string& path) {
    auto b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(PathFromUtf8(path), ec);
}

#ifdef _WIN32
TUnreplaceableFile::TUnreplaceableFile(const std::string& path) : Path(path) {
    // As FILE_SHARE_DELETE is not among the sharing flags, Windows refuses to delete or replace
    // the file while this handle is open.
    const HANDLE handle = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    Done = handle != INVALID_HANDLE_VALUE;
    if (Done) Handle = handle;
}

TUnreplaceableFile::~TUnreplaceableFile() {
    if (Done) CloseHandle(static_cast<HANDLE>(Handle));
}
#else
namespace {

bool SetImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    // Only this one bit changes; the file's other flags are written back as they were read.
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
}

} // namespace

TUnreplaceableFile::TUnreplaceableFile(const std::string& path) : Path(path), Done(SetImmutable(path, true)) {}

// An immutable file cannot be deleted, so this object must end before the TTempDir that holds its
// file: declare it after the folder.
TUnreplaceableFile::~TUnreplaceableFile() {
    if (Done) SetImmutable(Path, false);
}
#endif
