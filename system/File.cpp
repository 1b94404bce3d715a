/*
 * Keeps one native handle and the facts its open learned, with closedFile marking that nothing is
 * open. Opening sets both, closing gives up only the handle, and the queries here go through
 * getHandle, which throws once it is gone.
 */
#include "system/File.h"

#include "core/Exception.h"
#include "system/FinalPath.h"

#include <cstring>

namespace ZARN {

File::~File() {
    close();
}

int File::open(const char* path, uint32_t shareMode) {
    return openName(path, path != nullptr ? std::strlen(path) : 0, shareMode);
}

int File::openName(const char* path, std::size_t nameStart, uint32_t shareMode) {
    if (handle != closedFile) {
        throw AlreadyOpenedException("FileAlreadyOpened", 0);
    }
    // Cleared before the null check, so that a null path does not keep an earlier open's answer.
    lackedResources = false;
    if (path == nullptr) {
        return 0;
    }
    openFacts = OpenFacts{};
    NativeFile opened = openNative(path, nameStart, shareMode, lackedResources, openFacts);
    if (opened == closedFile) {
        return 0;
    }
    handle = opened;
    name = path;
    return 1;
}

void File::getFacts(uint64_t& size, FileTime& lastWrite) const {
    // Called for its exception: openFacts outlive close and would otherwise answer for a closed
    // file.
    getHandle();
    if (openFacts.known) {
        size = openFacts.size;
        lastWrite = openFacts.written;
        return;
    }
    size = getSize();
    getFileTime(lastWrite);
}

void File::close() {
    if (handle != closedFile) {
        closeNative(handle);
        handle = closedFile;
    }
}

NativeFile File::getHandle() const {
    if (handle == closedFile) {
        throw InvalidHandleException("File::getHandle,1,InvalidFileHandle\n", 0);
    }
    return handle;
}

bool File::getFinalPath(String& path) const {
    return finalPathOf(getHandle(), path);
}

} // namespace ZARN
