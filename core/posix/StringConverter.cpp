#include "core/StringConverter.h"

#include "core/Memory.h"

#include <cstdint>
#include <cstring>

namespace ZARN {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one UTF-8 sequence at p (not at the terminator) and advances p. Overlong forms,
// encoded surrogates, values above U+10FFFF and cut sequences decode as the replacement
// character, one for each maximal invalid prefix, as MultiByteToWideChar(CP_UTF8) does.
char32_t decodeUtf8(const unsigned char*& p) {
    unsigned char lead = *p++;
    if (lead < 0x80) {
        return lead;
    }
    int more;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // range of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return replacement;
    }
    for (int i = 0; i < more; ++i) {
        unsigned char c = *p;
        if (c < low || c > high) {
            return replacement; // c is not consumed: it starts the next character
        }
        low = 0x80;
        high = 0xBF;
        value = (value << 6) | (c & 0x3F);
        ++p;
    }
    return value;
}

// Decodes one UTF-16 unit or surrogate pair at p and advances p; lone surrogates are replaced.
char32_t decodeUtf16(const WideChar*& p) {
    char32_t unit = *p++;
    if (unit >= 0xD800 && unit <= 0xDBFF && *p >= 0xDC00 && *p <= 0xDFFF) {
        return 0x10000 + ((unit - 0xD800) << 10) + (*p++ - 0xDC00);
    }
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return replacement;
    }
    return unit;
}

std::size_t utf16Units(char32_t c) {
    return c >= 0x10000 ? 2 : 1;
}

std::size_t utf8Bytes(char32_t c) {
    return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

WideChar* putUtf16(WideChar* out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        *out++ = static_cast<WideChar>(0xD800 + (c >> 10));
        *out++ = static_cast<WideChar>(0xDC00 + (c & 0x3FF));
    } else {
        *out++ = static_cast<WideChar>(c);
    }
    return out;
}

char* putUtf8(char* out, char32_t c) {
    std::size_t n = utf8Bytes(c);
    static const unsigned char leads[] = {0, 0, 0xC0, 0xE0, 0xF0};
    for (std::size_t i = n; i-- > 1;) {
        out[i] = static_cast<char>(0x80 | (c & 0x3F));
        c >>= 6;
    }
    out[0] = static_cast<char>(n == 1 ? c : (leads[n] | c));
    return out + n;
}

} // namespace

WideChar* StringConverter::toWideChar(const char* text) const {
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t count = 1;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        count += utf16Units(decodeUtf8(p));
    }
    auto* wide = static_cast<WideChar*>(allocate(count * sizeof(WideChar)));
    if (wide == nullptr) {
        return nullptr;
    }
    WideChar* out = wide;
    for (auto p = reinterpret_cast<const unsigned char*>(text); *p != '\0';) {
        out = putUtf16(out, decodeUtf8(p));
    }
    *out = u'\0';
    return wide;
}

char* StringConverter::toMultiByte(const WideChar* text) const {
    if (text == nullptr) {
        return nullptr;
    }
    std::size_t size = 1;
    for (const WideChar* p = text; *p != u'\0';) {
        size += utf8Bytes(decodeUtf16(p));
    }
    char* bytes = static_cast<char*>(allocate(size));
    if (bytes == nullptr) {
        return nullptr;
    }
    char* out = bytes;
    for (const WideChar* p = text; *p != u'\0';) {
        out = putUtf8(out, decodeUtf16(p));
    }
    *out = '\0';
    return bytes;
}

} // namespace ZARN
