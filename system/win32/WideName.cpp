/*
 * Converts between UTF-8 and the UTF-16 of the Windows calls. The path and name functions are
 * strict and return false on malformed input, whereas widenUtf8 and narrowText put replacement
 * characters in its place and return what they have. Each conversion measures first and then fills
 * a string of that size.
 */
#include "system/win32/WideName.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace ZARN {

namespace {

// Appends length bytes of text converted from codePage; false when they are not valid there.
bool appendWide(std::wstring& wide, const char* text, int length, UINT codePage, DWORD flags) {
    // MultiByteToWideChar treats a zero length as an error, but an empty piece is valid here.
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

bool widenPath(const char* path, std::wstring& wide) {
    wide.clear();
    return path != nullptr && appendWide(wide, path, static_cast<int>(std::strlen(path)), CP_UTF8,
                                         MB_ERR_INVALID_CHARS);
}

bool widenName(const char* path, std::size_t nameStart, std::wstring& wide) {
    wide.clear();
    if (path == nullptr) {
        return false;
    }
    const std::size_t size = std::strlen(path);
    // A start past the end leaves an empty name, so the whole path must then be UTF-8.
    if (nameStart > size) {
        nameStart = size;
    }
    const char* name = path + nameStart;
    const int nameSize = static_cast<int>(size - nameStart);
    if (!appendWide(wide, path, static_cast<int>(nameStart), CP_UTF8, MB_ERR_INVALID_CHARS)) {
        return false;
    }
    const std::size_t rootSize = wide.size();
    // Only the name may fall back to the ANSI code page. With "C:\a\" followed by the single byte
    // E9 and nameStart 5, the prefix converts, E9 alone is not UTF-8, and the name is converted
    // again with CP_ACP.
    if (appendWide(wide, name, nameSize, CP_UTF8, MB_ERR_INVALID_CHARS)) {
        return true;
    }
    // A conversion that fails after measuring has already grown wide, so it is cut back to the
    // prefix.
    wide.resize(rootSize);
    return appendWide(wide, name, nameSize, CP_ACP, 0);
}

bool narrowToUtf8(const wchar_t* name, std::string& utf8) {
    // Length -1 makes the count include the terminator: "ab" gives 3, and the string is cut to 2
    // at the end. An unpaired surrogate makes the call fail.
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

std::wstring widenUtf8(const char* text, std::size_t length) {
    std::wstring wide;
    if (text != nullptr) {
        appendWide(wide, text, static_cast<int>(length), CP_UTF8, 0);
    }
    return wide;
}

std::wstring widenUtf8(const char* text) {
    return widenUtf8(text, text != nullptr ? std::strlen(text) : 0);
}

std::string narrowText(const wchar_t* text, std::size_t length) {
    std::string utf8;
    const int count = static_cast<int>(length);
    if (text == nullptr || count == 0) {
        return utf8;
    }
    // The explicit length means text needs no NUL, which queryText in the registry code relies on.
    int size = WideCharToMultiByte(CP_UTF8, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (size > 0) {
        utf8.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, text, count, &utf8[0], size, nullptr, nullptr);
    }
    return utf8;
}

std::string narrowText(const wchar_t* text) {
    return narrowText(text, text != nullptr ? std::wcslen(text) : 0);
}

} // namespace ZARN
