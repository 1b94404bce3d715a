#pragma once
#include "system/FileTime.h"
#include "system/NativeTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Folders as the server looks at them: a folder opened by its path, and what lies in it, read
// from that open folder and not from its path again. Paths follow File::openName: backslashes
// are separators on every platform, and the bytes from nameStart on are a name in UTF-8 as a
// client asked for it (the Windows build opens the whole path by its Unicode characters, and a
// path that is not valid UTF-8 names nothing; on Linux the bytes are the name). Nothing here
// keeps state; every call may come from any thread.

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
    // Where the entry really lies, as liesInFolder placed it (its final path); empty where
    // nothing had to be placed: on Linux, an entry that is no link.
    std::string finalPath;
};

// Opens the folder path names (through links) for readFolder and liesInFolder; closedFile when
// path names no folder or it cannot be opened. A folder that may be entered but not read is
// still opened, for liesInFolder alone (readFolder then fails). The caller closes it with
// closeFolder.
NativeFile openFolder(const char* path, std::size_t nameStart);
// Closes a folder from openFolder; closedFile is let be.
void closeFolder(NativeFile folder);

// Hands every plain file and folder in the open folder to take, in the order the system keeps
// them, without "." and "..", until take answers false. A link is described by what it leads
// to, opened from the folder itself. Left out: entries whose kind cannot be told (a dangling
// link), other kinds (devices, pipes, sockets), entries that liesInFolder does not place below
// resolvedRoot (a folder may be it: a link or junction that leads out; on Windows every entry
// is asked, on Linux only links) and, on Windows, names that have no UTF-8 form. False when the
// folder cannot be read.
bool readFolder(NativeFile folder, const char* resolvedRoot,
                const std::function<bool(FolderEntry&)>& take);

} // namespace ZARN
