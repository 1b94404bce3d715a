/*
 * Sums the user and system time that getrusage reports for the whole process, each cut to whole
 * milliseconds first.
 */
#include "support/CpuTime.h"

#include <sys/resource.h>

namespace ZARN::test {

uint64_t processCpuMilliseconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_usec) / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace ZARN::test
