/*
 * Adds the process's kernel and user times, which Windows counts in units of 100 ns: 10000 make a
 * millisecond. A failed query gives 0.
 */
#include "support/CpuTime.h"

#include <windows.h>

namespace ZARN::test {

uint64_t processCpuMilliseconds() {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        return 0;
    }
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10000;
}

} // namespace ZARN::test
