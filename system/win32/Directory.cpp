#include "system/Directory.h"

#include <windows.h>

namespace ZARN {

int Directory::removeDirectory(const char* path) {
    return RemoveDirectoryA(path);
}

} // namespace ZARN
