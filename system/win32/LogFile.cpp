#include "system/LogFile.h"
#include "system/win32/WideName.h"

#include <windows.h>

#include <string>

namespace ZARN {

namespace {

const DWORD shareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

} // namespace

// FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end, as O_APPEND does.
// FILE_SHARE_DELETE lets the user move or delete the file while it is open. Under Wine a FIFO
// opens at once, as a pipe; a device such as NUL opens as a character device.
// A path that is not UTF-8 names no file, as one in a missing folder does.
NativeFile LogFile::openNative(const char* path, bool& notRegular) {
    std::wstring wide;
    if (!widenPath(path, wide)) {
        return closedFile;
    }
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, shareAll, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        notRegular =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return closedFile;
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
        notRegular = true;
        CloseHandle(file);
        return closedFile;
    }
    return file;
}

bool LogFile::writeNative(NativeFile file, const char* text, std::size_t length) {
    while (length > 0) {
        DWORD piece = length > 0x10000000 ? 0x10000000 : static_cast<DWORD>(length);
        DWORD written = 0;
        if (!WriteFile(file, text, piece, &written, nullptr) || written == 0) {
            return false;
        }
        text += written;
        length -= written;
    }
    return true;
}

// The path is opened without access rights, which any sharing mode allows, and the two handles'
// volume and file index compared.
bool LogFile::isAtPath(NativeFile file, const char* path) {
    BY_HANDLE_FILE_INFORMATION open;
    if (!GetFileInformationByHandle(file, &open)) {
        return false;
    }
    std::wstring wide;
    if (!widenPath(path, wide)) {
        return false;
    }
    HANDLE named = CreateFileW(wide.c_str(), 0, shareAll, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION at;
    const bool same = GetFileInformationByHandle(named, &at) && sameFile(open, at);
    CloseHandle(named);
    return same;
}

bool LogFile::flushNative(NativeFile file) {
    return FlushFileBuffers(file) != 0;
}

void LogFile::closeNative(NativeFile file) {
    CloseHandle(file);
}

} // namespace ZARN
