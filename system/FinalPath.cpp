#include "system/FinalPath.h"

#include "system/NativeTypes.h"

#include <cstring>

namespace ZARN {

namespace {

char foldCase(char c) {
    if (pathsIgnoreCase && c >= 'A' && c <= 'Z') {
        return static_cast<char>(c - 'A' + 'a');
    }
    return c;
}

} // namespace

bool isBelowFolder(const char* finalPath, const char* resolvedFolder) {
    if (finalPath == nullptr || resolvedFolder == nullptr || resolvedFolder[0] == '\0') {
        return false;
    }
    const char separator = static_cast<char>(pathSeparator);
    std::size_t i = 0;
    for (; resolvedFolder[i] != '\0'; ++i) {
        if (foldCase(finalPath[i]) != foldCase(resolvedFolder[i])) {
            return false; // also where finalPath ends first
        }
    }
    if (resolvedFolder[i - 1] == separator) {
        return finalPath[i] != '\0';
    }
    return finalPath[i] == separator && finalPath[i + 1] != '\0';
}

// A root that ends in its separator, as "C:\" and "/" do, keeps it for the part below.
const char* pathBelowFolder(const char* finalPath, const char* resolvedFolder) {
    std::size_t length = std::strlen(resolvedFolder);
    if (length > 0 && resolvedFolder[length - 1] == static_cast<char>(pathSeparator)) {
        --length;
    }
    return std::strlen(finalPath) >= length ? finalPath + length : "";
}

} // namespace ZARN
