#include "system/Date.h"

#include "core/TextBuilder.h"

namespace ZARN {

namespace {

const char* const dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

Date::Date(int utc) : gmt(utc) {
    SystemTime now;
    if (gmt != 0) {
        getSystemTime(now);
    } else {
        getLocalTime(now);
    }
    render(now);
}

Date::Date(const FileTime& fileTime, int utc) : gmt(utc) {
    FileTime source = fileTime;
    if (gmt == 0) {
        fileTimeToLocalFileTime(fileTime, source);
    }
    SystemTime value; // stays all zero when the conversion refuses the time
    if (!fileTimeToSystemTime(source, value)) {
        value = SystemTime{};
    }
    render(value);
}

Date::Date(const SystemTime& value, int utc) : gmt(utc) {
    render(value);
}

void Date::render(const SystemTime& value) {
    time = value;
    // Out-of-range fields (a refused file time) show as the first day and month, never as a
    // read outside the tables.
    const char* day = dayNames[time.dayOfWeek < 7 ? time.dayOfWeek : 0];
    const char* month = monthNames[time.month >= 1 && time.month <= 12 ? time.month - 1 : 0];
    // "%s, %02d %s %4d %02d:%02d:%02d" and " GMT", by hand: it is made for every request.
    TextBuilder shown(text, sizeof text);
    shown.add(day).add(", ").addNumber(time.day, 2).add(' ').add(month).add(' ');
    shown.addNumber(time.year, 4, ' ').add(' ').addNumber(time.hour, 2).add(':');
    shown.addNumber(time.minute, 2).add(':').addNumber(time.second, 2);
    if (gmt != 0) {
        shown.add(" GMT");
    }
}

} // namespace ZARN
