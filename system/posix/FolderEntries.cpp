#include "system/FolderEntries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>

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

// What readdir found, described by what it leads to (fstatat follows links); false when it is
// left out.
bool describe(int folder, const char* name, FolderEntry& entry) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    struct stat status;
    if (fstatat(folder, name, &status, 0) != 0) {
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

// GetFileAttributesW and FILE_ATTRIBUTE_DIRECTORY: stat follows links as Windows does.
bool isFolder(const char* path, std::size_t) {
    struct stat status;
    return stat(nativePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// FindFirstFileW and FindNextFileW.
bool readFolder(const char* path, std::size_t, const std::function<bool(FolderEntry&)>& take) {
    DIR* folder = opendir(nativePath(path).c_str());
    if (folder == nullptr) {
        return false;
    }
    int descriptor = dirfd(folder);
    bool more = true;
    while (more) {
        const dirent* found = readdir(folder);
        if (found == nullptr) {
            break;
        }
        FolderEntry entry;
        if (describe(descriptor, found->d_name, entry)) {
            more = take(entry);
        }
    }
    closedir(folder);
    return true;
}

} // namespace ZARN
