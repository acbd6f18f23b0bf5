#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <optional>
#include <vector>

#include "base/FileDigest.h"

// An output written atomically: the bytes go to a temporary file in the
// destination folder, which replaces the final name only when it is complete
// and flushed (through a symbolic link, the file it points to is replaced and
// the link kept; a device or FIFO is written in place). Until then an earlier file of that name stays intact, and a
// failed or abandoned output leaves no temporary file behind.
class TOutputFile {
public:
    TOutputFile() = default;
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;
    ~TOutputFile(); // discards an uncommitted output

    // Creates the temporary file for finalPath; false when that is impossible.
    bool Create(const std::string& finalPath);
    // False once any write has failed.
    bool Write(const void* data, std::size_t size);
    // Flushes and closes the written bytes without putting them in place yet,
    // so that several outputs can be completed first and renamed together;
    // false (and nothing left behind) on any failure.
    bool Complete();
    // Completes when still open, then renames into place; false (and nothing
    // left behind) on any failure.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

    // Overwrites bytes already written, for a head known only at the end;
    // false for an output written in place (a device cannot go back).
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t size);
    // Open and written into a device or FIFO rather than a temporary.
    bool InPlace() const { return File != nullptr && Temporary.empty(); }
    bool IsOpen() const { return File != nullptr; }
    // Asked before Create: the bytes are hashed once complete, before they
    // are put in place, so that what this writer put there is known even when
    // another process writes the same name after it. Nothing for an output
    // written in place or one that failed.
    void KeepDigest() { WantDigest = true; }
    const std::optional<TFileDigest>& Digest() const { return CompletedDigest; }
    const std::string& FinalPath() const { return Final; }

private:
    void ForgetTemporary();

    std::FILE* File = nullptr;
    std::string Final;
    std::string Target; // where Final's links end: what is replaced
    std::string Temporary;
    std::filesystem::path NativeTemporary; // Temporary as the system takes it, registered while it exists
    int Slot = -1;                         // in the table of temporaries a second Ctrl-C removes
    bool Failed = false;
    bool Completed = false;
    bool WantDigest = false;
    std::optional<TFileDigest> CompletedDigest;
};

// Whether an output of this name could be created: its folder exists and is a
// folder, and the file system takes a name that long.
bool CanCreateOutput(const std::string& finalPath);

// CanCreateOutput, and a file can be made in its folder now (a trial
// temporary is made and removed): what a dry run checks.
bool CanCreateOutputNow(const std::string& finalPath);

// The start of the name of every temporary of an output of this file name,
// and the name of the lock of the output set whose binary has this name.
std::string TemporaryPrefix(const std::string& fileName);
std::string OutputSetLockName(const std::string& binaryName);

// Removes the temporaries of these outputs that a writer left behind and no
// longer holds: a process that is gone (killed, or a second Ctrl-C before the
// cleanup existed). Temporaries of living processes stay. Not on Windows.
void RemoveStaleTemporaries(const std::vector<std::string>& outputs);
