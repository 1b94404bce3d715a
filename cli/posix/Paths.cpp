/*
 * Answers path questions with getcwd and stat; a failure becomes an empty String or false.
 */
#include "cli/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace ZARN {

String currentDirectory() {
    char path[PATH_MAX];
    return String(getcwd(path, sizeof path) != nullptr ? path : "");
}

bool isDirectory(const char* path) {
    struct stat status;
    // stat follows symbolic links, so a link to a folder counts.
    return path != nullptr && stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace ZARN
