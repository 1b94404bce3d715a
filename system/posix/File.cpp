#include "system/File.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace ZARN {

namespace {

bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM || error == ENOBUFS;
}

// The last-write time in 100-nanosecond ticks since 1601, as Windows keeps it.
FileTime fileTimeOf(const struct stat& status) {
    constexpr int64_t epochOffset = 116444736000000000LL; // ticks from 1601 to 1970
    int64_t ticks = epochOffset + static_cast<int64_t>(status.st_mtim.tv_sec) * 10000000 +
                    status.st_mtim.tv_nsec / 100;
    if (ticks < 0) {
        ticks = 0;
    }
    FileTime time;
    time.lowDateTime = static_cast<uint32_t>(ticks);
    time.highDateTime = static_cast<uint32_t>(static_cast<uint64_t>(ticks) >> 32);
    return time;
}

// openat2 with RESOLVE_NO_SYMLINKS: the open fails (ELOOP) rather than follow a link on the
// way, so that a success tells where the file is at no extra cost. ENOSYS on a system without it.
int openWithoutLinks(const char* path, int flags) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how));
}

// The failures of openWithoutLinks after which a plain open may still find the file: a link
// on the way, or no openat2 here (too old a system, or one that a sandbox keeps from it).
bool mayGoThroughLinks(int error) {
    return error == ELOOP || error == ENOSYS || error == EPERM || error == EINVAL || error == E2BIG;
}

} // namespace

// The bytes of a name are the name here, whatever their encoding: nameStart changes nothing.
NativeFile File::openNative(const char* path, std::size_t, uint32_t, bool& lackedResources,
                            OpenFacts& facts) {
    // The share mode has no POSIX counterpart: nothing locks a file against writers here.
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    // O_NONBLOCK so that a FIFO cannot hang the open; only regular files are served, as
    // CreateFileA without backup semantics refuses directories.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = openWithoutLinks(native.c_str(), flags);
    facts.withoutLinks = fd >= 0;
    if (fd < 0 && mayGoThroughLinks(errno)) {
        fd = ::open(native.c_str(), flags);
    }
    if (fd < 0) {
        lackedResources = isShortage(errno);
        return closedFile;
    }
    struct stat status;
    if (fstat(fd, &status) != 0) {
        lackedResources = isShortage(errno);
        ::close(fd);
        return closedFile;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return closedFile;
    }
    facts.size = static_cast<uint64_t>(status.st_size);
    facts.written = fileTimeOf(status);
    facts.known = true;
    return fd; // O_NONBLOCK changes nothing for a regular file: it may stay
}

// A read-only descriptor has nothing to flush, so unlike the Windows close there is no fsync.
void File::closeNative(NativeFile file) {
    ::close(file);
}

bool File::flush() {
    return fsync(getHandle()) == 0;
}

uint64_t File::getSize() const {
    struct stat status;
    if (fstat(getHandle(), &status) != 0) {
        return 0;
    }
    return static_cast<uint64_t>(status.st_size);
}

void File::getFileTime(FileTime& lastWrite) const {
    struct stat status;
    lastWrite = FileTime{};
    if (fstat(getHandle(), &status) != 0) {
        return;
    }
    lastWrite = fileTimeOf(status);
}

bool File::read(void* buffer, uint32_t count, uint32_t* bytesRead) {
    ssize_t done;
    do {
        done = ::read(getHandle(), buffer, count);
    } while (done < 0 && errno == EINTR);
    *bytesRead = done > 0 ? static_cast<uint32_t>(done) : 0;
    return done >= 0;
}

bool File::readAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* bytesRead) const {
    NativeFile file = getHandle();
    *bytesRead = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        return true; // beyond any end
    }
    ssize_t done;
    do {
        done = ::pread(file, buffer, count, static_cast<off_t>(offset));
    } while (done < 0 && errno == EINTR);
    *bytesRead = done > 0 ? static_cast<uint32_t>(done) : 0;
    return done >= 0;
}

bool File::seek(uint64_t offset) {
    NativeFile file = getHandle();
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           lseek(file, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

} // namespace ZARN
