/*
 * Reads the clock and converts between 100-nanosecond ticks since 1601 and calendar fields. Both
 * clock calls go through now; it and fileTimeToSystemTime get their fields from partsOf, which
 * asks the C library only when the second differs from the one its cache holds. The caches are
 * thread_local, so they need no lock.
 */
#include "system/FileTime.h"

#include <ctime>

namespace ZARN {

namespace {

constexpr int64_t ticksPerSecond = 10000000;
constexpr int64_t epochOffset = 116444736000000000LL; // 1601 to 1970 in 100-ns ticks

int64_t ticksOf(const FileTime& time) {
    return static_cast<int64_t>((static_cast<uint64_t>(time.highDateTime) << 32) |
                                time.lowDateTime);
}

FileTime fileTimeOf(int64_t ticks) {
    auto bits = static_cast<uint64_t>(ticks);
    return {static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
}

void copy(const std::tm& from, int milliseconds, SystemTime& to) {
    to.year = static_cast<uint16_t>(from.tm_year + 1900);
    to.month = static_cast<uint16_t>(from.tm_mon + 1);
    to.dayOfWeek = static_cast<uint16_t>(from.tm_wday);
    to.day = static_cast<uint16_t>(from.tm_mday);
    to.hour = static_cast<uint16_t>(from.tm_hour);
    to.minute = static_cast<uint16_t>(from.tm_min);
    to.second = static_cast<uint16_t>(from.tm_sec);
    to.milliseconds = static_cast<uint16_t>(milliseconds);
}

// The calendar fields of one second, kept per thread: a request asks for the same second
// several times, and the next request mostly for it again. localtime_r takes a lock and walks
// the zone's rules.
struct KnownSecond {
    bool known = false;
    bool valid = false;
    time_t second = 0;
    std::tm parts{};
};

// The key is the second alone, so one cache must serve either local or UTC calls, not both. A
// failed conversion is kept too and answers null again for the same second.
const std::tm* partsOf(KnownSecond& cache, time_t second, bool local) {
    if (!cache.known || cache.second != second) {
        cache.valid = (local ? localtime_r(&second, &cache.parts)
                             : gmtime_r(&second, &cache.parts)) != nullptr;
        cache.second = second;
        cache.known = true;
    }
    return cache.valid ? &cache.parts : nullptr;
}

void now(SystemTime& time, bool local) {
    thread_local KnownSecond utcNow, localNow;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::tm* parts = partsOf(local ? localNow : utcNow, ts.tv_sec, local);
    // A failed conversion leaves zeroed parts, which copy turns into year 1900, month 1, day 0.
    copy(parts != nullptr ? *parts : std::tm{}, static_cast<int>(ts.tv_nsec / 1000000), time);
}

} // namespace

void getSystemTime(SystemTime& time) {
    now(time, false);
}

void getLocalTime(SystemTime& time) {
    now(time, true);
}

bool fileTimeToLocalFileTime(const FileTime& utc, FileTime& local) {
    int64_t ticks = ticksOf(utc);
    if (ticks < 0) {
        return false;
    }
    time_t seconds = static_cast<time_t>((ticks - epochOffset) / ticksPerSecond);
    std::tm parts;
    if (localtime_r(&seconds, &parts) == nullptr) {
        return false;
    }
    // tm_gmtoff is the zone's offset in force at that moment, daylight saving included: one hour
    // east of UTC adds 3600 * 10000000 ticks.
    local = fileTimeOf(ticks + static_cast<int64_t>(parts.tm_gmtoff) * ticksPerSecond);
    return true;
}

// Like FileTimeToSystemTime, which refuses times with the top bit set.
bool fileTimeToSystemTime(const FileTime& fileTime, SystemTime& time) {
    int64_t ticks = ticksOf(fileTime);
    if (ticks < 0) {
        return false;
    }
    int64_t sinceEpoch = ticks - epochOffset;
    int64_t seconds = sinceEpoch / ticksPerSecond;
    int64_t rest = sinceEpoch % ticksPerSecond;
    // Division truncates toward zero, so a time before 1970 must move to the second below: one
    // tick before it gives seconds 0 and rest -1, then -1 and 9999999, which is 23:59:59.999.
    if (rest < 0) {
        rest += ticksPerSecond;
        --seconds;
    }
    thread_local KnownSecond lastFile;
    const std::tm* parts = partsOf(lastFile, static_cast<time_t>(seconds), false);
    // 30827 is the last year that a Windows SYSTEMTIME can hold.
    if (parts == nullptr || parts->tm_year + 1900 > 30827) {
        return false;
    }
    copy(*parts, static_cast<int>(rest / 10000), time);
    return true;
}

} // namespace ZARN
