/*
 * Reads the milliseconds since the system started, which setting the clock does not change.
 */
#include "system/Clock.h"

#include <windows.h>

namespace ZARN {

uint64_t monotonicMilliseconds() {
    return GetTickCount64();
}

} // namespace ZARN
