#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The folder scratch files go to: TMPDIR (else /tmp) on POSIX, the TEMP
// folder on Windows.
std::string ScratchFolder();

// A file opened for reading and writing in ScratchFolder() with no name in it
// (removed at once on POSIX, on closing on Windows); null when it cannot be made.
std::FILE* OpenScratchStream();

// A temporary file for data too large to hold in memory, read and written at
// any offset. It has no name in any folder a user sees (removed at once on
// POSIX, on closing on Windows), so nothing is left behind even after a crash.
class TScratchFile {
public:
    TScratchFile();
    TScratchFile(const TScratchFile&) = delete;
    TScratchFile& operator=(const TScratchFile&) = delete;
    ~TScratchFile();

    // False when the file could not be created.
    bool Ok() const { return File != nullptr; }
    // False when the bytes could not be written.
    bool Write(std::uint64_t at, const void* data, std::size_t size);
    // Bytes the file does not hold read as zero; false on a read error.
    bool Read(std::uint64_t at, void* data, std::size_t size);

private:
    bool Seek(std::uint64_t at);
    std::FILE* File = nullptr;
};
