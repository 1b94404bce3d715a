#include "TestFiles.h"

#include <windows.h>
#include <winioctl.h>

namespace ZARN::test {

namespace {

HANDLE openForWriting(const char* path) {
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

bool setLastWriteTime(const char* path, int64_t unixSeconds) {
    HANDLE file = openForWriting(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // 100-nanosecond ticks since 1601.
    auto ticks = static_cast<uint64_t>((unixSeconds + 11644473600LL) * 10000000LL);
    FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    BOOL ok = SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
    return ok != 0;
}

bool makeSparseFile(const char* path, uint64_t size) {
    HANDLE file = openForWriting(path);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Without the sparse flag NTFS would allocate (and zero) every byte; where the flag is not
    // known the end of file may still be set without writing.
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    BOOL ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok != 0;
}

const char* devicePath() {
    return "NUL";
}

} // namespace ZARN::test
