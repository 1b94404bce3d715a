#include "core/StringConverter.h"

#include "core/Memory.h"

namespace ZARN {

WideChar* StringConverter::toWideChar(const char* text) const {
    if (text == nullptr) {
        return nullptr;
    }
    int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (count <= 0) {
        return nullptr;
    }
    auto* wide =
        static_cast<WideChar*>(allocate(static_cast<std::size_t>(count) * sizeof(WideChar)));
    if (wide == nullptr) {
        return nullptr;
    }
    wide[0] = L'\0';
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, count);
    return wide;
}

char* StringConverter::toMultiByte(const WideChar* text) const {
    if (text == nullptr) {
        return nullptr;
    }
    int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return nullptr;
    }
    char* bytes = static_cast<char*>(allocate(static_cast<std::size_t>(size)));
    if (bytes == nullptr) {
        return nullptr;
    }
    bytes[0] = '\0';
    WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, size, nullptr, nullptr);
    return bytes;
}

} // namespace ZARN
