/*
 * Supplies the default port and document root and checks a chosen root, using the wide Windows
 * calls so that paths are UTF-8 on the caller's side. checkDocumentRoot returns null for a usable
 * root and a message otherwise.
 */
#include "system/ServerSettings.h"
#include "system/win32/WideName.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace ZARN {

uint16_t ServerSettings::getDefaultPort() {
    return 80;
}

void ServerSettings::getDefaultDocumentRoot(String& root) {
    wchar_t directory[rootSize] = {};
    UINT length = GetWindowsDirectoryW(directory, rootSize);
    // On a short buffer the call returns the size it needs, hence the upper bound. UTF-8 can take
    // more bytes than there were units, so the result is measured again.
    std::string utf8 = length > 0 && length < rootSize ? narrowText(directory, length) : "";
    root = utf8.size() < rootSize ? utf8.c_str() : "";
}

// A plain file is no root: requests below it could only ever get 404.
const char* ServerSettings::checkDocumentRoot(const char* path) {
    if (path == nullptr || std::strlen(path) >= rootSize) {
        return missingRootMessage;
    }
    std::wstring wide;
    if (!widenPath(path, wide)) {
        return missingRootMessage;
    }
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return missingRootMessage;
    }
    return nullptr;
}

} // namespace ZARN
