#include "base/OutputSetLock.h"

#include "base/OutputFile.h"
#include "base/Paths.h"

#ifndef _WIN32
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

TOutputSetLock::TOutputSetLock(const std::string& binaryPath) {
#ifndef _WIN32
    Path = FolderPart(binaryPath) + OutputSetLockName(FileNamePart(binaryPath));
    for (;;) {
        const int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return;
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        // The holder before us removes the file as it lets go: a lock on a
        // file no longer under that name guards nothing, so try again.
        struct stat held {};
        struct stat named {};
        if (locked == 0 && ::fstat(fd, &held) == 0 && ::stat(Path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            Fd = fd;
            return;
        }
        ::close(fd);
        if (locked != 0) return;
    }
#else
    // No lock on Windows: flock and the removal of a held file have no
    // counterpart there, so two runs at once may mix their outputs.
    (void)binaryPath;
#endif
}

TOutputSetLock::~TOutputSetLock() {
#ifndef _WIN32
    if (Fd < 0) return;
    ::unlink(Path.c_str()); // before letting go, so no one locks a removed file and goes on
    ::close(Fd);
#endif
}
