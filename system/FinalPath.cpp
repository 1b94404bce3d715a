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

bool liesInFolder(NativeFile opened, const char* resolvedRoot, bool orRoot, String& finalPath) {
    String real;
    if (resolvedRoot == nullptr || !finalPathOf(opened, real)) {
        return false;
    }
    bool inside = isBelowFolder(real.getContents(), resolvedRoot) ||
                  (orRoot && std::strcmp(real.getContents(), resolvedRoot) == 0);
    return inside && finalPath.set(real.getContents());
}

} // namespace ZARN
