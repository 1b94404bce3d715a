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

void now(SystemTime& time, bool local) {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm parts;
    if (local) {
        localtime_r(&ts.tv_sec, &parts);
    } else {
        gmtime_r(&ts.tv_sec, &parts);
    }
    copy(parts, static_cast<int>(ts.tv_nsec / 1000000), time);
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
    if (rest < 0) {
        rest += ticksPerSecond;
        --seconds;
    }
    time_t value = static_cast<time_t>(seconds);
    std::tm parts;
    if (gmtime_r(&value, &parts) == nullptr || parts.tm_year + 1900 > 30827) {
        return false;
    }
    copy(parts, static_cast<int>(rest / 10000), time);
    return true;
}

} // namespace ZARN
