#pragma once
#include "system/FolderEntries.h"

#include <cstddef>
#include <map>
#include <string>

namespace ZARN::test {

// What readFolder hands over from the folder that path names (nameStart as openFolder takes
// it), by name; false when the folder cannot be opened or read.
inline bool readAll(const std::string& path, std::size_t nameStart,
                    std::map<std::string, FolderEntry>& entries) {
    NativeFile folder = openFolder(path.c_str(), nameStart);
    bool read = folder != closedFile && readFolder(folder, [&](FolderEntry& entry) {
        entries[entry.name] = entry;
        return true;
    });
    closeFolder(folder);
    return read;
}

} // namespace ZARN::test
