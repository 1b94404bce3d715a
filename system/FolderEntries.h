#pragma once
#include "system/FileTime.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Folders as the server looks at them: whether a path names one, and what lies in it. Paths
// follow File::openName: backslashes are separators on every platform, and the bytes from
// nameStart on are a name in UTF-8 as a client asked for it (the Windows build uses its
// Unicode characters when it is valid UTF-8, the ANSI code page otherwise; on Linux the bytes
// are the name). Nothing here keeps state; every call may come from any thread.

namespace ZARN {

// One entry of a folder. What a link points to is reported (its kind, size and time), while
// hidden tells of the entry itself.
struct FolderEntry {
    std::string name; // UTF-8 on Windows; the bytes of the name on Linux
    bool folder = false;
    uint64_t size = 0; // 0 for folders
    FileTime lastWrite;
    // FILE_ATTRIBUTE_HIDDEN or FILE_ATTRIBUTE_SYSTEM on Windows; a name that starts with a
    // dot on Linux.
    bool hidden = false;
};

// Whether path names an existing folder (through links).
bool isFolder(const char* path, std::size_t nameStart);

// Hands every plain file and folder in the folder at path to take, in the order the system
// keeps them, without "." and "..", until take answers false. Left out: entries whose kind
// cannot be told (a dangling link), other kinds (devices, pipes, sockets) and, on Windows,
// names that have no UTF-8 form. False when the folder cannot be read.
bool readFolder(const char* path, std::size_t nameStart,
                const std::function<bool(FolderEntry&)>& take);

} // namespace ZARN
