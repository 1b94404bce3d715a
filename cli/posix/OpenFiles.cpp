#include "cli/OpenFiles.h"

#include <cstdio>
#include <sys/resource.h>

namespace ZARN {

namespace {

// The kernel's ceiling for any process's limit (fs.nr_open), or 0 when it cannot be read.
rlim_t systemCeiling() {
    std::FILE* file = std::fopen("/proc/sys/fs/nr_open", "r");
    if (file == nullptr) {
        return 0;
    }
    unsigned long long ceiling = 0;
    if (std::fscanf(file, "%llu", &ceiling) != 1) {
        ceiling = 0;
    }
    std::fclose(file);
    return static_cast<rlim_t>(ceiling);
}

} // namespace

// The soft limit to the hard one; a hard limit of "unlimited" cannot be the soft one for
// descriptors, so there the kernel's ceiling is taken instead.
void raiseOpenFileLimit() {
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) {
        return;
    }
    struct rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) {
        return;
    }
    rlim_t ceiling = systemCeiling();
    if (ceiling > limit.rlim_cur && ceiling < limit.rlim_max) {
        raised.rlim_cur = ceiling;
        setrlimit(RLIMIT_NOFILE, &raised);
    }
}

} // namespace ZARN
