#include "TestFiles.h"

#include <unistd.h>
#include <utime.h>

namespace ZARN::test {

bool setLastWriteTime(const char* path, int64_t unixSeconds) {
    utimbuf times;
    times.actime = static_cast<time_t>(unixSeconds);
    times.modtime = static_cast<time_t>(unixSeconds);
    return utime(path, &times) == 0;
}

// truncate leaves a hole wherever the file system supports them.
bool makeSparseFile(const char* path, uint64_t size) {
    return truncate(path, static_cast<off_t>(size)) == 0;
}

const char* devicePath() {
    return "/dev/full";
}

} // namespace ZARN::test
