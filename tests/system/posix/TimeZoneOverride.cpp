/*
 * Sets TZ for the lifetime of an object, then puts the earlier value back or unsets it. Each
 * change is followed by tzset, which makes the C library take it up.
 */
#include "TimeZoneOverride.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace ZARN::test {

TimeZoneOverride::TimeZoneOverride(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
        hadZone = true;
        std::snprintf(previous, sizeof previous, "%s", old);
    }
    active = setenv("TZ", zone, 1) == 0;
    tzset();
}

TimeZoneOverride::~TimeZoneOverride() {
    if (hadZone) {
        setenv("TZ", previous, 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

} // namespace ZARN::test
