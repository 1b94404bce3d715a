/*
 * Gives a test a folder of its own in the system's temporary folder and deletes it with its
 * contents in the end. Relative paths use '/' and are turned into Windows paths by native(), or
 * into UTF-16 by wide() for the calls that take wide names.
 */
#include "support/ScratchFolder.h"

#include <windows.h>
#include <winioctl.h>

#include <filesystem>

namespace ZARN::test {

ScratchFolder::ScratchFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char name[MAX_PATH];
    // With 0 as its number, the call picks an unused name and creates an empty file to claim it.
    // That file has to go before a folder can take the name.
    GetTempFileNameA(base, "zrn", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    root = name;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::native(const std::string& relative) const {
    std::string path = root + "\\" + relative;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// The native path in UTF-16: the root in the ANSI code page, the relative part in UTF-8.
std::wstring ScratchFolder::wide(const std::string& relative) const {
    std::string path = native(relative);
    // Neither part yields more UTF-16 units than it has bytes, so the byte count is room enough;
    // "ü" takes two bytes in UTF-8 but one unit here. The final resize cuts the rest.
    std::wstring result(path.size(), L'\0');
    // native() swaps single characters only, so the root's length still marks where the relative
    // part begins.
    int rootLength = static_cast<int>(root.size());
    int n = MultiByteToWideChar(CP_ACP, 0, path.data(), rootLength, result.data(), rootLength);
    int rest = static_cast<int>(path.size()) - rootLength;
    n += MultiByteToWideChar(CP_UTF8, 0, path.data() + rootLength, rest, result.data() + n, rest);
    result.resize(static_cast<std::size_t>(n));
    return result;
}

void ScratchFolder::write(const std::string& relative, const std::string& contents) const {
    HANDLE file = CreateFileW(wide(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
}

bool ScratchFolder::writeSparse(const std::string& relative, uint64_t size) const {
    HANDLE file = CreateFileA(native(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD ignored;
    // Marked sparse before the size is set, so that the range need not be allocated. The result is
    // ignored: without sparse support the file still gets its size.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends the file at the current position, hence the move first.
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

void ScratchFolder::setModified(const std::string& relative, int64_t unixSeconds) const {
    // Backup semantics open folders too.
    HANDLE file = CreateFileW(wide(relative).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    // FILETIME counts 100 ns units from 1601, and the added constant is the distance to 1970: 1
    // second becomes 116444736010000000.
    uint64_t ticks = static_cast<uint64_t>(unixSeconds) * 10000000ULL + 116444736000000000ULL;
    FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    // The null pointers leave the creation and access times as they are.
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

void ScratchFolder::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(wide(relative)));
}

void ScratchFolder::hide(const std::string& relative) const {
    std::wstring path = wide(relative);
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The flag is added to the attributes read before, since the call replaces the whole set.
    SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

} // namespace ZARN::test
