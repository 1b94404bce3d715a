#pragma once
#include "system/FinalPath.h"
#include "system/FolderEntries.h"

#include <cstddef>
#include <map>
#include <string>

namespace ZARN::test {

// What readFolder hands over from the folder that path names (nameStart as openFolder takes
// it), by name, with the folder itself as the root that links must stay in; false when the
// folder cannot be opened or read.
inline bool readAll(const std::string& path, std::size_t nameStart,
                    std::map<std::string, FolderEntry>& entries) {
    NativeFile folder = openFolder(path.c_str(), nameStart);
    String root;
    bool read = folder != closedFile && finalPathOf(folder, root) &&
                readFolder(folder, root.getContents(), [&](FolderEntry& entry) {
                    entries[entry.name] = entry;
                    return true;
                });
    closeFolder(folder);
    return read;
}

} // namespace ZARN::test
