/*
 * Supplies the same settings through the ANSI calls, with paths in the ANSI code page. It defines
 * the same members as the wide variant, so a program can link only one of them.
 */
#include "system/ServerSettings.h"

#include <windows.h>

#include <cstring>

namespace ZARN {

uint16_t ServerSettings::getDefaultPort() {
    return 80;
}

void ServerSettings::getDefaultDocumentRoot(String& root) {
    char directory[rootSize] = {};
    UINT length = GetWindowsDirectoryA(directory, sizeof directory);
    // Zero means failure, and a value of at least the buffer size means the path did not fit.
    if (length == 0 || length >= sizeof directory) {
        directory[0] = '\0';
    }
    root = directory;
}

const char* ServerSettings::checkDocumentRoot(const char* path) {
    if (path == nullptr || std::strlen(path) >= rootSize ||
        GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) {
        return missingRootMessage;
    }
    return nullptr;
}

} // namespace ZARN
