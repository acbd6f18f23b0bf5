#pragma once
#include <string>

// Held while the outputs of one file are renamed into place, so that when
// several processes write outputs of the same names, each name ends up from
// the same conversion: the lock is a file in the destination folder named
// after the binary (OutputSetLockName); a process that finds it held waits.
// The file is removed when the lock is let go. A lock that cannot be taken
// (a folder that takes no new file) is not waited for: the renames that
// follow fail there anyway. Not on Windows.
class TOutputSetLock {
public:
    explicit TOutputSetLock(const std::string& binaryPath);
    ~TOutputSetLock();
    TOutputSetLock(const TOutputSetLock&) = delete;
    TOutputSetLock& operator=(const TOutputSetLock&) = delete;

private:
    std::string Path;
    int Fd = -1;
};
