#include "system/ServerSettings.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace ZARN {

uint16_t ServerSettings::getDefaultPort() {
    return 8080;
}

void ServerSettings::getDefaultDocumentRoot(String& root) {
    char directory[rootSize];
    if (getcwd(directory, sizeof directory) == nullptr) {
        std::strcpy(directory, "."); // gone, or too long for a root: still the current one
    }
    root = directory;
}

// A plain file is no root: requests below it could only ever get 404.
const char* ServerSettings::checkDocumentRoot(const char* path) {
    struct stat info;
    if (path == nullptr || std::strlen(path) >= rootSize || stat(path, &info) != 0 ||
        !S_ISDIR(info.st_mode)) {
        return missingRootMessage;
    }
    return nullptr;
}

} // namespace ZARN
