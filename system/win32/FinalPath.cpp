#include "system/FinalPath.h"
#include "system/win32/WideName.h"

#include <cstring>
#include <string>
#include <vector>

namespace ZARN {

// GetFinalPathNameByHandleA without the "\\?\" prefix it puts in front of every answer, so that
// the names of files and folders compare with the paths users write.
bool finalPathOf(NativeFile file, String& path) {
    constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::vector<char> buffer(MAX_PATH);
    DWORD length = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        length = GetFinalPathNameByHandleA(file, buffer.data(), static_cast<DWORD>(buffer.size()),
                                           flags);
        if (length == 0) {
            return false;
        }
        if (length < buffer.size()) {
            break;
        }
        buffer.resize(length); // the size it needs, terminator included
    }
    if (length >= buffer.size()) {
        return false; // grew again between the two calls
    }
    std::string name(buffer.data(), length);
    if (name.starts_with("\\\\?\\UNC\\")) {
        name.replace(0, 8, "\\\\");
    } else if (name.starts_with("\\\\?\\")) {
        name.erase(0, 4);
    }
    return path.set(name.c_str());
}

bool resolveFolder(const char* path, String& resolved) {
    if (path == nullptr) {
        return false;
    }
    // Backup semantics open folders; sharing everything keeps the look from getting in anyone's
    // way.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE folder = CreateFileA(path, FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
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
