/*
 * Finds the running program's file through /proc/self/exe and gives its path as zero-terminated
 * wide characters.
 */
#include "system/Folder.h"

#include "core/Memory.h"
#include "core/StringConverter.h"

#include <climits>
#include <unistd.h>

namespace ZARN {

// GetModuleFileNameW(no module): the path of the program file itself, cut to the capacity.
bool Folder::getModuleFileName(WideChar* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    buffer[0] = 0;
    char path[PATH_MAX];
    // readlink writes no terminator, so one byte is left for it.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return false;
    }
    path[length] = '\0';
    WideChar* wide = StringConverter().toWideChar(path);
    if (wide == nullptr) {
        return false;
    }
    std::size_t i = 0;
    // One place is kept for the zero: a capacity of 4 takes at most three characters.
    for (; i + 1 < capacity && wide[i] != 0; ++i) {
        buffer[i] = wide[i];
    }
    buffer[i] = 0;
    release(wide);
    return true;
}

} // namespace ZARN
