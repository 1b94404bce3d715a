#include "system/FinalPath.h"
#include "system/win32/OpenInFolder.h"
#include "system/win32/WideName.h"

#include <winternl.h>

#include <cstring>
#include <string>
#include <vector>

namespace ZARN {

namespace {

// The final path as GetFinalPathNameByHandleW gives it, "\\?\" in front. When the buffer is too
// small, Windows answers the size with the terminator and Wine the length without it: the second
// buffer has room for one more, whichever it was.
bool askFinalPath(HANDLE handle, std::wstring& name) {
    constexpr DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(),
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
// any path. On Windows the object name is a device's ("\Device\HarddiskVolume1\..."), which
// this does not take.
bool askObjectName(HANDLE handle, std::wstring& name) {
    constexpr ULONG room = sizeof(OBJECT_NAME_INFORMATION) + 32768 * sizeof(wchar_t);
    std::vector<OBJECT_NAME_INFORMATION> buffer(room / sizeof(OBJECT_NAME_INFORMATION) + 1);
    ULONG length = 0;
    if (NtQueryObject(handle, ObjectNameInformation, buffer.data(),
                      static_cast<ULONG>(buffer.size() * sizeof(OBJECT_NAME_INFORMATION)),
                      &length) != 0) {
        return false;
    }
    const UNICODE_STRING& object = buffer[0].Name;
    name.assign(object.Buffer, object.Length / sizeof(wchar_t));
    if (!name.starts_with(L"\\??\\")) {
        return false;
    }
    name.replace(0, 4, L"\\\\?\\");
    return true;
}

// The final path without the "\\?\" prefix ("\\?\UNC\" becomes "\\"), so that the names of
// files and folders compare with the paths users write. In UTF-16, so that every name of it can
// be opened again as it is.
bool wideFinalPathOf(HANDLE handle, std::wstring& path) {
    if (!askFinalPath(handle, path) &&
        (GetLastError() != ERROR_MORE_DATA || !askObjectName(handle, path))) {
        return false;
    }
    if (path.starts_with(L"\\\\?\\UNC\\")) {
        path.replace(0, 8, L"\\\\");
    } else if (path.starts_with(L"\\\\?\\")) {
        path.erase(0, 4);
    }
    return true;
}

// Which file or folder a handle holds on its volume (the walk's final paths, compared whole,
// tell the volume). FileInternalInformation asks the file system alone, unlike
// GetFileInformationByHandle, which asks for the volume's serial number as well.
bool indexOf(HANDLE handle, LONGLONG& index) {
    FILE_INTERNAL_INFORMATION information;
    IO_STATUS_BLOCK status;
    if (NtQueryInformationFile(handle, &status, &information, sizeof information,
                               FileInternalInformation) < 0) {
        return false;
    }
    index = information.IndexNumber.QuadPart;
    return true;
}

// The UTF-8 form of a final path; false for a name that has none (an unpaired surrogate).
bool narrowPath(const std::wstring& wide, String& path) {
    std::string narrow;
    return narrowToUtf8(wide.c_str(), narrow) && path.set(narrow.c_str());
}

// When a folder last changed: an entry made, removed or renamed in it, or the folder itself
// renamed or moved.
struct Stamp {
    LONGLONG changed = 0;
    LONGLONG written = 0;
    bool operator==(const Stamp&) const = default;
};

bool stampOf(HANDLE folder, Stamp& stamp) {
    FILE_BASIC_INFO information;
    if (!GetFileInformationByHandleEx(folder, FileBasicInfo, &information, sizeof information)) {
        return false;
    }
    stamp = {information.ChangeTime.QuadPart, information.LastWriteTime.QuadPart};
    return true;
}

// The entry name of the open folder, looked up in that folder itself rather than by a path;
// null when there is none or it cannot be opened. Asks for nothing but its attributes, so that
// no share mode of anyone else's handle is in the way.
HANDLE openEntry(HANDLE folder, const std::wstring& name, bool asFolder) {
    ACCESS_MASK access = FILE_READ_ATTRIBUTES | SYNCHRONIZE | (asFolder ? FILE_TRAVERSE : 0);
    ULONG options = FILE_SYNCHRONOUS_IO_NONALERT | (asFolder ? FILE_DIRECTORY_FILE : 0);
    return openInFolder(folder, name, access, OBJ_CASE_INSENSITIVE, options);
}

// The handles of a walk, each closed at its end.
struct Walk {
    Walk() = default;
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
    ~Walk() {
        for (HANDLE handle : handles) {
            CloseHandle(handle);
        }
    }
    std::vector<HANDLE> handles; // the root, the folders below it, the entry served
    std::vector<Stamp> stamps;   // of every folder, taken before the entry below it was opened
};

enum class Reached { same, other, changedMeanwhile };

// Opens the root and every name of served below it in the folder before it, each of which must
// be named by its own final path just as served names it (a link there resolves to another
// name), and compares what the last one is with what served holds. The name a handle is named
// by can be one computed a moment after its open (Wine resolves it then): the stamps, the same
// before and after, show that no folder on the way changed between the two, so that both saw
// one and the same entry. That holds where every change gives a folder a new time once its
// time has been asked, as Linux does from 6.13 on (fine-grained stamps); on Windows itself a
// handle's name is that of the file it holds, and the stamps cost a question each.
Reached walkBelowRoot(const char* resolvedRoot, const std::wstring& served, LONGLONG servedIndex) {
    Walk walk;
    std::wstring reached;
    if (!widenPath(resolvedRoot, reached) || served.compare(0, reached.size(), reached) != 0) {
        return Reached::other;
    }
    HANDLE root =
        CreateFileW(reached.c_str(), FILE_READ_ATTRIBUTES | FILE_TRAVERSE | SYNCHRONIZE, shareAll,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (root == INVALID_HANDLE_VALUE) {
        return Reached::other;
    }
    walk.handles.push_back(root);
    Stamp stamp;
    if (!stampOf(root, stamp)) {
        return Reached::other;
    }
    walk.stamps.push_back(stamp);
    std::size_t at = reached.size();
    if (at < served.size() && !reached.ends_with(L'\\')) {
        if (served[at] != L'\\') {
            return Reached::other; // a sibling whose name extends the root's
        }
        ++at;
    }
    while (at < served.size()) {
        std::size_t end = served.find(L'\\', at);
        bool last = end == std::wstring::npos;
        end = last ? served.size() : end;
        HANDLE entry =
            end > at ? openEntry(walk.handles.back(), served.substr(at, end - at), !last) : nullptr;
        if (entry == nullptr) {
            return Reached::other;
        }
        walk.handles.push_back(entry);
        if (!wideFinalPathOf(entry, reached) || reached.compare(served.substr(0, end)) != 0 ||
            (!last && !stampOf(entry, stamp))) {
            return Reached::other;
        }
        if (!last) {
            walk.stamps.push_back(stamp);
        }
        at = end + 1;
    }
    LONGLONG index = 0;
    if (!indexOf(walk.handles.back(), index) || index != servedIndex) {
        return Reached::other;
    }
    for (std::size_t i = 0; i < walk.stamps.size(); ++i) {
        if (!stampOf(walk.handles[i], stamp) || stamp != walk.stamps[i]) {
            return Reached::changedMeanwhile;
        }
    }
    return Reached::same;
}

} // namespace

bool finalPathOf(NativeFile file, String& path) {
    std::wstring wide;
    return wideFinalPathOf(file, wide) && narrowPath(wide, path);
}

// The handle's final path tells where it lies, but under Wine it is the path resolved a moment
// after the open, which a link swapped in between makes lie. So the walk from the root must
// reach the very file or folder the handle holds. A folder that keeps changing while it is
// walked is walked again a few times, then taken as not in the root.
bool liesInFolder(NativeFile opened, const char* resolvedRoot, bool orRoot, String& finalPath) {
    std::wstring served;
    String real;
    LONGLONG index = 0;
    if (resolvedRoot == nullptr || !wideFinalPathOf(opened, served) || !narrowPath(served, real) ||
        !(isBelowFolder(real.getContents(), resolvedRoot) ||
          (orRoot && std::strcmp(real.getContents(), resolvedRoot) == 0)) ||
        !indexOf(opened, index)) {
        return false;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        Reached reached = walkBelowRoot(resolvedRoot, served, index);
        if (reached != Reached::changedMeanwhile) {
            return reached == Reached::same && finalPath.set(real.getContents());
        }
    }
    return false;
}

bool resolveFolder(const char* path, String& resolved) {
    if (path == nullptr) {
        return false;
    }
    // Backup semantics open folders; sharing everything keeps the look from getting in anyone's
    // way.
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    std::wstring wide;
    if (!widenPath(path, wide)) {
        return false;
    }
    HANDLE folder = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, share, nullptr, OPEN_EXISTING,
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
