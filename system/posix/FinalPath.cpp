#include "system/FinalPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace ZARN {

// GetFinalPathNameByHandleA: the kernel keeps the name of the descriptor's file with every link
// resolved at open, and follows renames of the file and of the folders above it.
bool finalPathOf(NativeFile file, String& path) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", file);
    char buffer[PATH_MAX];
    ssize_t length = readlink(link, buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        return false; // no /proc, or a name longer than a path may be
    }
    std::string_view name(buffer, static_cast<std::size_t>(length));
    // A removed file keeps its last name with this suffix. A file whose name really ends so is
    // refused alike: the text cannot tell the two apart.
    constexpr std::string_view deleted = " (deleted)";
    if (name.front() != '/' || name.ends_with(deleted)) {
        return false;
    }
    return path.set(std::string(name).c_str());
}

// CreateFileA with backup semantics and GetFinalPathNameByHandleA of the folder: realpath
// resolves every link on the way.
bool resolveFolder(const char* path, String& resolved) {
    if (path == nullptr) {
        return false;
    }
    std::string native(path);
    for (char& c : native) {
        if (c == '\\') {
            c = '/';
        }
    }
    char* real = realpath(native.c_str(), nullptr);
    if (real == nullptr) {
        return false;
    }
    struct stat status;
    bool ok = stat(real, &status) == 0 && S_ISDIR(status.st_mode) && resolved.set(real);
    std::free(real);
    return ok;
}

// The kernel's name of the descriptor is where it lies now, links and all: no walk needed.
bool liesInFolder(NativeFile opened, const char* resolvedRoot, bool orRoot, String& finalPath) {
    String real;
    if (resolvedRoot == nullptr || !finalPathOf(opened, real)) {
        return false;
    }
    bool inside = isBelowFolder(real.getContents(), resolvedRoot) ||
                  (orRoot && std::strcmp(real.getContents(), resolvedRoot) == 0);
    return inside && finalPath.set(real.getContents());
}

} // namespace ZARN
