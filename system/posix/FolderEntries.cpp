#include "system/FolderEntries.h"

#include "system/FinalPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace ZARN {

namespace {

// The bytes of a name are the name here: nameStart changes nothing, backslashes become
// slashes.
std::string nativePath(const char* path) {
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    return native;
}

FileTime fileTimeOf(const timespec& time) {
    constexpr int64_t epochOffset = 116444736000000000LL; // 1601 to 1970 in 100-ns ticks
    int64_t ticks = epochOffset + static_cast<int64_t>(time.tv_sec) * 10000000 + time.tv_nsec / 100;
    auto bits = static_cast<uint64_t>(ticks < 0 ? 0 : ticks);
    return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

// What the link in folder leads to, opened from folder and described and placed (where set) by
// that one descriptor (O_PATH opens no FIFO or device); false when it leads nowhere or out of the
// root.
bool followLink(int folder, const char* name, const char* resolvedRoot, struct stat& status,
                std::string& where) {
    int target = openat(folder, name, O_PATH | O_CLOEXEC);
    if (target < 0) {
        return false;
    }
    String place;
    bool inside = fstat(target, &status) == 0 &&
                  liesInFolder(target, resolvedRoot, S_ISDIR(status.st_mode), place);
    ::close(target);
    if (inside) {
        where = place.getContents();
    }
    return inside;
}

// What readdir found, described by what it leads to; false when it is left out. An entry that
// is no link lies in the folder itself, so that only links need to be placed.
bool describe(int folder, const char* name, const char* resolvedRoot, FolderEntry& entry) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    struct stat status;
    if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(status.st_mode) &&
        !followLink(folder, name, resolvedRoot, status, entry.finalPath)) {
        return false;
    }
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode)) {
        return false;
    }
    entry.name = name;
    entry.folder = S_ISDIR(status.st_mode);
    entry.size = entry.folder ? 0 : static_cast<uint64_t>(status.st_size);
    entry.lastWrite = fileTimeOf(status.st_mtim);
    // What Explorer hides, a dot file's name does here: the entry's own name, link or not.
    entry.hidden = name[0] == '.';
    return true;
}

} // namespace

// CreateFileW with backup semantics of a folder: O_DIRECTORY refuses anything else (before a
// FIFO could make the open wait), and the open follows links as Windows does. O_PATH opens a
// folder that may not be read, as FILE_READ_ATTRIBUTES does there.
NativeFile openFolder(const char* path, std::size_t) {
    const std::string native = nativePath(path);
    int folder = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == EACCES) {
        folder = ::open(native.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    return folder >= 0 ? folder : closedFile;
}

void closeFolder(NativeFile folder) {
    if (folder != closedFile) {
        ::close(folder);
    }
}

// GetFileInformationByHandleEx over the folder handle. fdopendir keeps the descriptor it is
// given, so it gets a copy; the copy shares the position, hence the rewind.
bool readFolder(NativeFile folder, const char* resolvedRoot,
                const std::function<bool(FolderEntry&)>& take) {
    int own = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return false;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> entries(fdopendir(own), closedir);
    if (!entries) {
        ::close(own);
        return false;
    }
    rewinddir(entries.get());
    bool more = true;
    while (more) {
        const dirent* found = readdir(entries.get());
        if (found == nullptr) {
            break;
        }
        FolderEntry entry;
        if (describe(own, found->d_name, resolvedRoot, entry)) {
            more = take(entry);
        }
    }
    return true;
}

} // namespace ZARN
