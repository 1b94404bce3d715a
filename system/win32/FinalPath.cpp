#include "system/FinalPath.h"
#include "system/win32/WideName.h"

#include <winternl.h>

#include <cstring>
#include <string>
#include <vector>

namespace ZARN {

namespace {

// The final path as GetFinalPathNameByHandleA gives it, "\\?\" in front. When the buffer is too
// small, Windows answers the size with the terminator and Wine the length without it: the second
// buffer has room for one more, whichever it was.
bool askFinalPath(HANDLE file, std::string& name) {
    constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::vector<char> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = GetFinalPathNameByHandleA(file, buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), flags);
        if (length == 0) {
            return false;
        }
        if (length < buffer.size()) {
            name.assign(buffer.data(), length);
            return true;
        }
        buffer.resize(length + 1);
    }
    return false; // grew again between the two calls
}

// Wine's GetFinalPathNameByHandle reads the handle's object name into room for MAX_PATH
// characters, and fails with ERROR_MORE_DATA for a longer one whatever buffer it is given. The
// name it reads is "\??\" and the final path with every link resolved; read here with room for
// any path, and turned into the ANSI code page as the A call does. On Windows the object name
// is a device's ("\Device\HarddiskVolume1\..."), which this does not take.
bool askObjectName(HANDLE file, std::string& name) {
    constexpr ULONG room = sizeof(OBJECT_NAME_INFORMATION) + 32768 * sizeof(wchar_t);
    std::vector<OBJECT_NAME_INFORMATION> buffer(room / sizeof(OBJECT_NAME_INFORMATION) + 1);
    ULONG length = 0;
    if (NtQueryObject(file, ObjectNameInformation, buffer.data(),
                      static_cast<ULONG>(buffer.size() * sizeof(OBJECT_NAME_INFORMATION)),
                      &length) != 0) {
        return false;
    }
    const UNICODE_STRING& object = buffer[0].Name;
    std::wstring wide(object.Buffer, object.Length / sizeof(wchar_t));
    if (!wide.starts_with(L"\\??\\")) {
        return false;
    }
    wide.replace(0, 4, L"\\\\?\\");
    int count = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (count <= 0) {
        return false;
    }
    name.resize(static_cast<std::size_t>(count));
    if (WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, &name[0], count, nullptr, nullptr) !=
        count) {
        return false;
    }
    name.resize(static_cast<std::size_t>(count) - 1); // the terminator
    return true;
}

} // namespace

// The final path without the "\\?\" prefix, so that the names of files and folders compare
// with the paths users write.
bool finalPathOf(NativeFile file, String& path) {
    std::string name;
    if (!askFinalPath(file, name) &&
        (GetLastError() != ERROR_MORE_DATA || !askObjectName(file, name))) {
        return false;
    }
    if (name.starts_with("\\\\?\\UNC\\")) {
        name.replace(0, 8, "\\\\");
    } else if (name.starts_with("\\\\?\\")) {
        name.erase(0, 4);
    }
    return path.set(name.c_str());
}

bool resolveFolder(const char* path, String& resolved) {
    return resolveFolderName(path, path != nullptr ? std::strlen(path) : 0, resolved);
}

bool resolveFolderName(const char* path, std::size_t nameStart, String& resolved) {
    if (path == nullptr) {
        return false;
    }
    // Backup semantics open folders; sharing everything keeps the look from getting in anyone's
    // way.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    std::wstring wide;
    HANDLE folder = widenName(path, nameStart, wide)
                        ? CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
                        : CreateFileA(path, FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION information;
    bool ok = GetFileInformationByHandle(folder, &information) &&
              (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
              finalPathOf(folder, resolved);
    CloseHandle(folder);
    return ok;
}

} // namespace ZARN
