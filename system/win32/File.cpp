#include "system/File.h"

namespace ZARN {

NativeFile File::openNative(const char* path, uint32_t shareMode) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
    return CreateFileA(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_READONLY, nullptr);
}

void File::closeNative(NativeFile file) {
    FlushFileBuffers(file);
    CloseHandle(file);
}

bool File::flush() { return FlushFileBuffers(getHandle()) != 0; }

uint64_t File::getSize() const {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(getHandle(), &size)) {
        return 0;
    }
    return static_cast<uint64_t>(size.QuadPart);
}

void File::getFileTime(FileTime& lastWrite) const {
    FILETIME creation, access, write = {};
    GetFileTime(getHandle(), &creation, &access, &write);
    lastWrite.lowDateTime = write.dwLowDateTime;
    lastWrite.highDateTime = write.dwHighDateTime;
}

bool File::read(void* buffer, uint32_t count, uint32_t* bytesRead) {
    DWORD done = 0;
    BOOL ok = ReadFile(getHandle(), buffer, count, &done, nullptr);
    *bytesRead = done;
    return ok != 0;
}

} // namespace ZARN
