#pragma once
#include "system/FinalPath.h"
#include "system/FolderEntries.h"

#include <cstddef>
#include <map>
#include <string>

namespace ZARN::test {

// What readFolder hands over from the folder that path names (nameStart as openFolder takes
// it), by name, with the folder that the bytes before nameStart name as the root that links
// must stay in, as the server's root; false when a folder cannot be opened or read.
inline bool readAll(const std::string& path, std::size_t nameStart,
                    std::map<std::string, FolderEntry>& entries) {
    String root;
    if (!resolveFolder(path.substr(0, nameStart).c_str(), root)) {
        return false;
    }
    NativeFile folder = ZARN::openFolder(path.c_str(), nameStart);
    bool read =
        folder != closedFile && readFolder(folder, root.getContents(), [&](FolderEntry& entry) {
            entries[entry.name] = entry;
            return true;
        });
    ZARN::closeFolder(folder);
    return read;
}

} // namespace ZARN::test
