/*
 * Asks Windows for the current directory and for a path's attributes.
 */
#include "cli/Paths.h"

#include <windows.h>

namespace ZARN {

String currentDirectory() {
    char path[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(sizeof path, path);
    // With too small a buffer the call answers the size it needs, so path is used only below that.
    return String(length > 0 && length < sizeof path ? path : "");
}

bool isDirectory(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace ZARN
