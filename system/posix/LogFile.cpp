#include "system/LogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ZARN {

// O_NONBLOCK: the open of a FIFO fails at once (ENXIO) instead of waiting for a reader, as
// CreateFile does not wait; the regular file that is kept is blocking again for its writes.
NativeFile LogFile::openNative(const char* path, bool& notRegular) {
    int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        struct stat status;
        notRegular = stat(path, &status) == 0 && !S_ISREG(status.st_mode);
        return closedFile;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        notRegular = true; // a folder, a device or a FIFO is no log file
        ::close(fd);
        return closedFile;
    }
    if (fcntl(fd, F_SETFL, O_APPEND) != 0) {
        ::close(fd);
        return closedFile;
    }
    return fd;
}

// One write for the whole text; the system takes less only when the disk is full or a signal
// came, and then the rest follows at once, still under the caller's lock.
bool LogFile::writeNative(NativeFile file, const char* text, std::size_t length) {
    while (length > 0) {
        ssize_t written = ::write(file, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        text += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool LogFile::isAtPath(NativeFile file, const char* path) {
    struct stat open;
    struct stat named;
    return fstat(file, &open) == 0 && stat(path, &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

bool LogFile::flushNative(NativeFile file) {
    return fsync(file) == 0;
}

void LogFile::closeNative(NativeFile file) {
    ::close(file);
}

} // namespace ZARN
