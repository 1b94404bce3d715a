#include "system/File.h"
#include "system/win32/WideName.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace ZARN {

namespace {

bool isShortage(DWORD error) {
    switch (error) {
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
    case ERROR_NOT_ENOUGH_QUOTA:
        return true;
    default:
        return false;
    }
}

} // namespace

// CreateFile tells nothing of the file: getFacts asks afterwards.
NativeFile File::openNative(const char* path, std::size_t nameStart, uint32_t shareMode,
                            bool& lackedResources, OpenFacts&) {
    std::wstring wide;
    if (!widenName(path, nameStart, wide)) {
        return INVALID_HANDLE_VALUE; // a root that is not UTF-8: no such file
    }
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_READONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        lackedResources = isShortage(GetLastError());
        return file;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file); // a device, or under Wine a FIFO, which opens at once as a pipe
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

void File::closeNative(NativeFile file) {
    FlushFileBuffers(file);
    CloseHandle(file);
}

bool File::flush() {
    return FlushFileBuffers(getHandle()) != 0;
}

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

// ReadFile at an offset moves the pointer of a handle opened without FILE_FLAG_OVERLAPPED, so
// the pointer is put back where it was, as pread leaves it.
bool File::readAt(uint64_t offset, void* buffer, uint32_t count, uint32_t* bytesRead) const {
    NativeFile file = getHandle();
    *bytesRead = 0;
    if (offset > static_cast<uint64_t>(INT64_MAX)) {
        return true; // beyond any end
    }
    LARGE_INTEGER zero = {}, where = {};
    if (SetFilePointerEx(file, zero, &where, FILE_CURRENT) == 0) {
        return false;
    }
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD done = 0;
    BOOL ok = ReadFile(file, buffer, count, &done, &at);
    bool ended = ok == 0 && GetLastError() == ERROR_HANDLE_EOF;
    SetFilePointerEx(file, where, nullptr, FILE_BEGIN);
    *bytesRead = ok != 0 ? done : 0;
    return ok != 0 || ended;
}

bool File::seek(uint64_t offset) {
    NativeFile file = getHandle();
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

} // namespace ZARN
