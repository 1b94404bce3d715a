#include "server/RequestPath.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>

namespace ZARN {

namespace {

constexpr int maxFullPath = 260;

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool startsWithName(const char* text, int length, const char* name) {
    int n = static_cast<int>(std::strlen(name));
    if (length < n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (upper(text[i]) != name[i]) {
            return false;
        }
    }
    return true;
}

// A digit as Windows accepts it after COM and LPT: 0-9, or a superscript one, two or three in
// the ANSI code page (0xB9, 0xB2, 0xB3) or in UTF-8 (C2 B9, C2 B2, C2 B3). Answers its length.
int deviceDigitLength(const char* text, int length) {
    if (length >= 1 && text[0] >= '0' && text[0] <= '9') {
        return 1;
    }
    auto isSuperscript = [](unsigned char c) { return c == 0xB9 || c == 0xB2 || c == 0xB3; };
    auto first = static_cast<unsigned char>(length >= 1 ? text[0] : 0);
    if (length >= 1 && isSuperscript(first)) {
        return 1;
    }
    if (length >= 2 && first == 0xC2 && isSuperscript(static_cast<unsigned char>(text[1]))) {
        return 2;
    }
    return 0;
}

// The segment's name before its first dot, without trailing blanks, is a device name.
bool namesDevice(const char* segment, int length) {
    int base = 0;
    while (base < length && segment[base] != '.') {
        ++base;
    }
    while (base > 0 && segment[base - 1] == ' ') {
        --base;
    }
    if (base == 3) {
        for (const char* name : {"CON", "PRN", "AUX", "NUL"}) {
            if (startsWithName(segment, base, name)) {
                return true;
            }
        }
    }
    if (base >= 4 &&
        (startsWithName(segment, base, "COM") || startsWithName(segment, base, "LPT"))) {
        return deviceDigitLength(segment + 3, base - 3) == base - 3;
    }
    return false;
}

bool isRefusedSegment(const char* segment, int length) {
    if (length == 0) {
        return false;
    }
    char last = segment[length - 1];
    if (last == '.' || last == ' ') {
        return true; // also covers "..", "..." and ". ." runs
    }
    return namesDevice(segment, length);
}

} // namespace

bool decodeTarget(const char* target, String& path, String& query) {
    const char* p = target != nullptr ? target : "";
    std::size_t end = std::strcspn(p, "?#");
    std::string decoded;
    decoded.reserve(end);
    for (std::size_t i = 0; i < end; ++i) {
        if (p[i] != '%') {
            decoded += p[i];
            continue;
        }
        int high = i + 2 < end ? hexValue(p[i + 1]) : -1;
        int low = high >= 0 ? hexValue(p[i + 2]) : -1;
        if (low < 0 || (high == 0 && low == 0)) {
            return false;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    path = decoded.c_str();
    query = p[end] == '?' ? std::string(p + end, std::strcspn(p + end, "#")).c_str() : "";
    return true;
}

// "/" keeps its forward slash ("/index.html") on purpose: the log's readers know the root's
// page by it.
void mapRequestPath(String& path) {
    if (path.equals("/") == 1) {
        path.append("index.html");
        return;
    }
    const char* text = path.getContents();
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > 0 && text[length - 1] == '/') {
        path.append("index.html");
    }
    path.replace('/', '\\');
}

bool isRefusedPath(const char* mappedPath, int fullPathLength) {
    return mappedPath == nullptr || !isSeparator(mappedPath[0]) || fullPathLength >= maxFullPath ||
           hasRefusedName(mappedPath);
}

bool hasRefusedName(const char* pathBelowRoot) {
    if (pathBelowRoot == nullptr) {
        return true;
    }
    for (const char* p = pathBelowRoot; *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == ':' || c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    const char* segment = pathBelowRoot;
    for (const char* p = pathBelowRoot;; ++p) {
        if (*p == '\0' || isSeparator(*p)) {
            if (isRefusedSegment(segment, static_cast<int>(p - segment))) {
                return true;
            }
            if (*p == '\0') {
                return false;
            }
            segment = p + 1;
        }
    }
}

} // namespace ZARN
