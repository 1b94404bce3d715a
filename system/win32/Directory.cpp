/*
 * Removes an empty folder by its widened path; 0 means that either step failed.
 */
#include "system/Directory.h"
#include "system/win32/WideName.h"

#include <windows.h>

#include <string>

namespace ZARN {

int Directory::removeDirectory(const char* path) {
    std::wstring wide;
    return widenPath(path, wide) ? RemoveDirectoryW(wide.c_str()) : 0;
}

} // namespace ZARN
