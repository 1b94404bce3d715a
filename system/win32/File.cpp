#include "system/File.h"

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

// Appends length bytes of text converted from codePage; false when they are not valid there.
bool appendWide(std::wstring& wide, const char* text, int length, UINT codePage, DWORD flags) {
    if (length == 0) {
        return true;
    }
    int count = MultiByteToWideChar(codePage, flags, text, length, nullptr, 0);
    if (count <= 0) {
        return false;
    }
    std::size_t at = wide.size();
    wide.resize(at + static_cast<std::size_t>(count));
    return MultiByteToWideChar(codePage, flags, text, length, &wide[at], count) == count;
}

// The path in UTF-16 when its name part is valid UTF-8 beyond ASCII: the folder part in the
// ANSI code page, the name in UTF-8. False when the ANSI call opens it as well.
bool widenName(const char* path, std::size_t nameStart, std::wstring& wide) {
    const char* name = path + nameStart;
    bool ascii = true;
    for (const char* p = name; *p != '\0'; ++p) {
        ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
    }
    if (ascii) {
        return false;
    }
    return appendWide(wide, path, static_cast<int>(nameStart), CP_ACP, 0) &&
           appendWide(wide, name, static_cast<int>(std::strlen(name)), CP_UTF8,
                      MB_ERR_INVALID_CHARS);
}

} // namespace

NativeFile File::openNative(const char* path, std::size_t nameStart, uint32_t shareMode,
                            bool& lackedResources) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a directory cannot be opened.
    std::wstring wide;
    HANDLE file = widenName(path, nameStart, wide)
                      ? CreateFileW(wide.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_READONLY, nullptr)
                      : CreateFileA(path, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_READONLY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        lackedResources = isShortage(GetLastError());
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

bool File::seek(uint64_t offset) {
    NativeFile file = getHandle();
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return offset <= static_cast<uint64_t>(INT64_MAX) &&
           SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}

} // namespace ZARN
