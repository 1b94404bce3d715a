#include "core/StringConverter.h"

#include "core/Memory.h"

#include <cstring>
#include <cwchar>

namespace ZARN {

// Both directions convert the text without its terminator and end the result themselves: Wine
// takes a NUL after a cut sequence (a lead byte at the end) into the sequence, and the result
// would not end.
WideChar* StringConverter::toWideChar(const char* text) const {
    if (text == nullptr) {
        return nullptr;
    }
    const int length = static_cast<int>(std::strlen(text));
    const int count = length > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, length, nullptr, 0) : 0;
    if (count < 0 || (length > 0 && count == 0)) {
        return nullptr;
    }
    auto* wide =
        static_cast<WideChar*>(allocate((static_cast<std::size_t>(count) + 1) * sizeof(WideChar)));
    if (wide == nullptr) {
        return nullptr;
    }
    const int done = count > 0 ? MultiByteToWideChar(CP_UTF8, 0, text, length, wide, count) : 0;
    wide[done > 0 ? done : 0] = L'\0';
    return wide;
}

char* StringConverter::toMultiByte(const WideChar* text) const {
    if (text == nullptr) {
        return nullptr;
    }
    const int length = static_cast<int>(std::wcslen(text));
    const int size =
        length > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr)
                   : 0;
    if (size < 0 || (length > 0 && size == 0)) {
        return nullptr;
    }
    char* bytes = static_cast<char*>(allocate(static_cast<std::size_t>(size) + 1));
    if (bytes == nullptr) {
        return nullptr;
    }
    const int done =
        size > 0 ? WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, size, nullptr, nullptr) : 0;
    bytes[done > 0 ? done : 0] = '\0';
    return bytes;
}

} // namespace ZARN
