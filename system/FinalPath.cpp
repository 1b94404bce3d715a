#include "system/FinalPath.h"

#include "system/NativeTypes.h"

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

} // namespace ZARN
