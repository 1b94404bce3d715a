#include "system/win32/WideName.h"

#include <windows.h>

#include <cstring>

namespace ZARN {

namespace {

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

} // namespace

bool widenName(const char* path, std::size_t nameStart, std::wstring& wide) {
    const char* name = path + nameStart;
    bool ascii = true;
    for (const char* p = name; *p != '\0'; ++p) {
        ascii = ascii && static_cast<unsigned char>(*p) < 0x80;
    }
    if (ascii) {
        return false;
    }
    wide.clear();
    return appendWide(wide, path, static_cast<int>(nameStart), CP_ACP, 0) &&
           appendWide(wide, name, static_cast<int>(std::strlen(name)), CP_UTF8,
                      MB_ERR_INVALID_CHARS);
}

bool widenPath(const char* path, std::size_t nameStart, std::wstring& wide) {
    if (widenName(path, nameStart, wide)) {
        return true;
    }
    wide.clear();
    return appendWide(wide, path, static_cast<int>(std::strlen(path)), CP_ACP, 0);
}

bool narrowToUtf8(const wchar_t* name, std::string& utf8) {
    int count =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, nullptr, 0, nullptr, nullptr);
    if (count <= 0) {
        return false;
    }
    utf8.resize(static_cast<std::size_t>(count));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, &utf8[0], count, nullptr,
                            nullptr) != count) {
        return false;
    }
    utf8.resize(static_cast<std::size_t>(count) - 1); // the terminator
    return true;
}

} // namespace ZARN
