#include "system/Date.h"

#include "core/TextBuilder.h"

#include <cstring>

namespace ZARN {

namespace {

const char* const dayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const monthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool sameSecond(const SystemTime& a, const SystemTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year && a.dayOfWeek == b.dayOfWeek;
}

// The last texts rendered on this thread: a request shows the same second several times (its
// Date field, its log record), and a file's time again on the next request for it.
struct Rendered {
    bool used = false;
    bool gmt = false;
    SystemTime time;
    char text[48] = {};
};
constexpr int renderedKept = 4;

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
    thread_local Rendered recent[renderedKept];
    thread_local int nextSlot = 0;
    time = value;
    for (const Rendered& known : recent) {
        if (known.used && known.gmt == (gmt != 0) && sameSecond(known.time, value)) {
            std::memcpy(text, known.text, sizeof text);
            return;
        }
    }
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
    Rendered& slot = recent[nextSlot];
    nextSlot = (nextSlot + 1) % renderedKept;
    slot.used = true;
    slot.gmt = gmt != 0;
    slot.time = value;
    std::memcpy(slot.text, text, sizeof text);
}

} // namespace ZARN
