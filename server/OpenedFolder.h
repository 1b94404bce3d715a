#pragma once
#include "system/FolderEntries.h"

namespace ZARN {

// A folder from openFolder, closed when the answer is done with it.
struct OpenedFolder {
    explicit OpenedFolder(NativeFile opened) : handle(opened) {}
    ~OpenedFolder() { closeFolder(handle); }
    OpenedFolder(const OpenedFolder&) = delete;
    OpenedFolder& operator=(const OpenedFolder&) = delete;
    NativeFile handle;
};

} // namespace ZARN
