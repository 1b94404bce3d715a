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
    if (length == 0 || length >= sizeof directory) {
        directory[0] = '\0';
    }
    root = directory;
}

// A plain file is no root: requests below it could only ever get 404.
const char* ServerSettings::checkDocumentRoot(const char* path) {
    if (path == nullptr || std::strlen(path) >= rootSize) {
        return missingRootMessage;
    }
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return missingRootMessage;
    }
    return nullptr;
}

} // namespace ZARN
