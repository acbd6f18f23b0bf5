#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A fresh temporary folder per test, removed afterwards.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return Root; }
    // Root + name as UTF-8 text.
    std::string File(const std::string& name) const;
    // Root as UTF-8 text with a trailing separator.
    std::string Folder() const;
    // Names of the files in the folder, sorted.
    std::vector<std::string> List() const;

private:
    std::filesystem::path Root;
};

// A canonical 44-byte-header wave file image.
std::vector<std::uint8_t> MakeWave(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                                   const std::vector<std::uint8_t>& data, std::uint16_t formatTag = 1);
std::vector<std::uint8_t> MakeWave16(std::uint16_t channels, std::uint32_t rate,
                                     const std::vector<std::int16_t>& samples);
std::vector<std::uint8_t> MakeWave8(std::uint16_t channels, std::uint32_t rate,
                                    const std::vector<std::uint8_t>& samples);

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
bool FileExists(const std::string& path);

// While it lives, the file at the path cannot be replaced by a rename, even by
// the superuser: on Linux it is made immutable (as chattr +i does), on Windows
// it is held open without delete sharing, as a viewer holds a file it shows.
// Held() is false where that could not be done (no privilege, a file system
// without the flag): the caller skips.
class TUnreplaceableFile {
public:
    explicit TUnreplaceableFile(const std::string& path);
    ~TUnreplaceableFile();
    TUnreplaceableFile(const TUnreplaceableFile&) = delete;
    TUnreplaceableFile& operator=(const TUnreplaceableFile&) = delete;
    bool Held() const { return Done; }

private:
    std::string Path;
    bool Done = false;
#ifdef _WIN32
    void* Handle = nullptr;
#endif
};
