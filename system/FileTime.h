#pragma once
#include <cstdint>

namespace ZARN {

// A point in time as the file system keeps it: 100-nanosecond intervals since 1 January 1601,
// UTC, in two 32-bit halves, as the Windows FILETIME.
struct FileTime {
    uint32_t lowDateTime = 0;
    uint32_t highDateTime = 0;
};

// A broken-down calendar time with the fields and meaning of the Windows SYSTEMTIME
// (month 1 to 12, day of week 0 = Sunday).
struct SystemTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t dayOfWeek = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

// The clock and calendar calls that dates are made of, per OS.
void getSystemTime(SystemTime& time);
void getLocalTime(SystemTime& time);
bool fileTimeToLocalFileTime(const FileTime& utc, FileTime& local);
bool fileTimeToSystemTime(const FileTime& fileTime, SystemTime& time);

} // namespace ZARN
