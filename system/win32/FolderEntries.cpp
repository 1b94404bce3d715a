#include "system/FolderEntries.h"

#include "system/FinalPath.h"
#include "system/win32/OpenInFolder.h"
#include "system/win32/WideName.h"

#include <windows.h>
#include <winternl.h>

#include <cstring>
#include <vector>

namespace ZARN {

namespace {

FileTime fileTimeOf(const LARGE_INTEGER& time) {
    auto bits = static_cast<uint64_t>(time.QuadPart);
    return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

FileTime fileTimeOf(const FILETIME& time) {
    return {time.dwLowDateTime, time.dwHighDateTime};
}

// The entry name of folder, opened from the folder handle itself (as openat does) and through
// any link or junction it is; null when it cannot be.
HANDLE openEntry(HANDLE folder, const std::wstring& name) {
    return openInFolder(folder, name, FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0,
                        FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT);
}

// The kind, size and time of the opened target of a link (a reparse point).
bool describeTarget(HANDLE opened, FolderEntry& entry) {
    BY_HANDLE_FILE_INFORMATION target;
    if (!GetFileInformationByHandle(opened, &target)) {
        return false;
    }
    entry.folder = (target.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = entry.folder
                     ? 0
                     : (static_cast<uint64_t>(target.nFileSizeHigh) << 32) | target.nFileSizeLow;
    entry.lastWrite = fileTimeOf(target.ftLastWriteTime);
    return true;
}

// Whether the entry lies in the root, asked of it as opened from the folder; a link is
// described by what that open reached. Every entry is placed, not only reparse points: Wine
// shows a Linux link to a file as a plain file.
bool placeEntry(HANDLE folder, const std::wstring& name, bool link, const char* resolvedRoot,
                FolderEntry& entry) {
    HANDLE opened = openEntry(folder, name);
    if (opened == nullptr) {
        return false;
    }
    // What File opens and serves: a disk file; under Wine a FIFO, listed as a file, is a pipe.
    String where;
    bool inside = (!link || describeTarget(opened, entry)) &&
                  (entry.folder || GetFileType(opened) == FILE_TYPE_DISK) &&
                  liesInFolder(opened, resolvedRoot, entry.folder, where);
    CloseHandle(opened);
    if (inside) {
        entry.finalPath = where.getContents();
    }
    return inside;
}

// The entry GetFileInformationByHandleEx found; false when it is left out.
bool describe(HANDLE folder, const FILE_ID_BOTH_DIR_INFO& found, const char* resolvedRoot,
              FolderEntry& entry) {
    std::wstring name(found.FileName, found.FileNameLength / sizeof(wchar_t));
    if (name == L"." || name == L"..") {
        return false;
    }
    if (!narrowToUtf8(name.c_str(), entry.name)) {
        return false;
    }
    DWORD attributes = found.FileAttributes;
    entry.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    entry.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = entry.folder ? 0 : static_cast<uint64_t>(found.EndOfFile.QuadPart);
    entry.lastWrite = fileTimeOf(found.LastWriteTime);
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return placeEntry(folder, name, link, resolvedRoot, entry);
}

} // namespace

// Backup semantics open folders; sharing everything keeps the listing from getting in anyone's
// way. A folder that may not be listed is opened for its attributes alone.
NativeFile openFolder(const char* path, std::size_t) {
    constexpr DWORD placing = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    std::wstring wide;
    if (!widenPath(path, wide)) {
        return closedFile; // not UTF-8: no such folder
    }
    HANDLE folder = INVALID_HANDLE_VALUE;
    for (DWORD access : {FILE_LIST_DIRECTORY | placing, placing}) {
        folder = CreateFileW(wide.c_str(), access, shareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) {
            break;
        }
    }
    if (folder == INVALID_HANDLE_VALUE) {
        return closedFile;
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(folder, &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        CloseHandle(folder);
        return closedFile;
    }
    return folder;
}

void closeFolder(NativeFile folder) {
    if (folder != closedFile) {
        CloseHandle(folder);
    }
}

// The W forms throughout, so that names outside the ANSI code page come back whole. The first
// call restarts the walk, so that every read starts from the folder's first entry.
bool readFolder(NativeFile folder, const char* resolvedRoot,
                const std::function<bool(FolderEntry&)>& take) {
    std::vector<LONGLONG> buffer(64 * 1024 / sizeof(LONGLONG)); // entries are 8-byte aligned
    const auto size = static_cast<DWORD>(buffer.size() * sizeof(LONGLONG));
    FILE_INFO_BY_HANDLE_CLASS kind = FileIdBothDirectoryRestartInfo;
    bool more = true;
    while (more) {
        if (!GetFileInformationByHandleEx(folder, kind, buffer.data(), size)) {
            // Past the first call the walk has simply ended, as FindNextFileW's does.
            return kind == FileIdBothDirectoryInfo || GetLastError() == ERROR_NO_MORE_FILES;
        }
        kind = FileIdBothDirectoryInfo;
        const auto* at = reinterpret_cast<const unsigned char*>(buffer.data());
        for (;;) {
            const auto& found = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            FolderEntry entry;
            if (describe(folder, found, resolvedRoot, entry)) {
                more = take(entry);
            }
            if (!more || found.NextEntryOffset == 0) {
                break;
            }
            at += found.NextEntryOffset;
        }
    }
    return true;
}

} // namespace ZARN
