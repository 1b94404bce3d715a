/*
 * Wraps the Windows clock and file-time calls, copying between the program's time structs and the
 * native ones field by field. The two conversions write their output only after Windows succeeds,
 * so on false the caller's struct is unchanged.
 */
#include "system/FileTime.h"

#include <windows.h>

namespace ZARN {

namespace {

void copy(const SYSTEMTIME& from, SystemTime& to) {
    // The order counts here: as in SYSTEMTIME, the day of the week comes before the day of the
    // month.
    to = {from.wYear, from.wMonth,  from.wDayOfWeek, from.wDay,
          from.wHour, from.wMinute, from.wSecond,    from.wMilliseconds};
}

FILETIME native(const FileTime& time) {
    return {time.lowDateTime, time.highDateTime};
}

} // namespace

void getSystemTime(SystemTime& time) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    copy(now, time);
}

void getLocalTime(SystemTime& time) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    copy(now, time);
}

bool fileTimeToLocalFileTime(const FileTime& utc, FileTime& local) {
    FILETIME from = native(utc), to;
    if (!FileTimeToLocalFileTime(&from, &to)) {
        return false;
    }
    local = {to.dwLowDateTime, to.dwHighDateTime};
    return true;
}

bool fileTimeToSystemTime(const FileTime& fileTime, SystemTime& time) {
    FILETIME from = native(fileTime);
    SYSTEMTIME to;
    if (!FileTimeToSystemTime(&from, &to)) {
        return false;
    }
    copy(to, time);
    return true;
}

} // namespace ZARN
