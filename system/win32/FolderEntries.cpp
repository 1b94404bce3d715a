#include "system/FolderEntries.h"
#include "system/win32/WideName.h"

#include <windows.h>

namespace ZARN {

namespace {

FileTime fileTimeOf(const FILETIME& time) {
    return {time.dwLowDateTime, time.dwHighDateTime};
}

uint64_t sizeOf(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

// The kind, size and time of what a link (a reparse point) leads to; false when it leads
// nowhere.
bool describeTarget(const std::wstring& path, FolderEntry& entry) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return false;
    }
    entry.folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = entry.folder ? 0 : sizeOf(data.nFileSizeHigh, data.nFileSizeLow);
    entry.lastWrite = fileTimeOf(data.ftLastWriteTime);
    return true;
}

// The entry FindFirstFileW or FindNextFileW found; false when it is left out.
bool describe(const std::wstring& folder, const WIN32_FIND_DATAW& found, FolderEntry& entry) {
    const wchar_t* name = found.cFileName;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) {
        return false;
    }
    if (!narrowToUtf8(name, entry.name)) {
        return false;
    }
    DWORD attributes = found.dwFileAttributes;
    entry.hidden = (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return describeTarget(folder + L"\\" + name, entry);
    }
    entry.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.size = entry.folder ? 0 : sizeOf(found.nFileSizeHigh, found.nFileSizeLow);
    entry.lastWrite = fileTimeOf(found.ftLastWriteTime);
    return true;
}

} // namespace

bool isFolder(const char* path, std::size_t nameStart) {
    std::wstring wide;
    DWORD attributes = widenName(path, nameStart, wide) ? GetFileAttributesW(wide.c_str())
                                                        : GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The W calls throughout, so that names outside the ANSI code page come back whole.
bool readFolder(const char* path, std::size_t nameStart,
                const std::function<bool(FolderEntry&)>& take) {
    std::wstring folder;
    if (!widenPath(path, nameStart, folder)) {
        return false;
    }
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool more = true;
    do {
        FolderEntry entry;
        if (describe(folder, found, entry)) {
            more = take(entry);
        }
    } while (more && FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

} // namespace ZARN
