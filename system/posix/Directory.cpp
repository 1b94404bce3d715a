#include "system/Directory.h"

#include <unistd.h>

namespace ZARN {

// RemoveDirectoryA: only an empty directory goes; the answer is non-zero on success.
int Directory::removeDirectory(const char* path) {
    return path != nullptr && rmdir(path) == 0 ? 1 : 0;
}

} // namespace ZARN
