// Reading the dates that clients send in conditional requests.
#include "system/Date.h"

#include <cstring>

namespace ZARN {

namespace {

const char* const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const longDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                "Thursday", "Friday", "Saturday"};
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The fields of a date as read, before they are checked.
struct Fields {
    int year = 0;
    int month = 0; // 0 to 11
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// A reader over [at, end) that never looks past end; every step answers whether it matched
// and moves on only then.
struct Cursor {
    const char* at;
    const char* end;

    bool literal(const char* text) {
        std::size_t n = std::strlen(text);
        if (static_cast<std::size_t>(end - at) < n || std::memcmp(at, text, n) != 0) {
            return false;
        }
        at += n;
        return true;
    }

    // Exactly count decimal digits.
    bool digits(int count, int& value) {
        if (end - at < count) {
            return false;
        }
        int v = 0;
        for (int i = 0; i < count; ++i) {
            if (at[i] < '0' || at[i] > '9') {
                return false;
            }
            v = v * 10 + (at[i] - '0');
        }
        at += count;
        value = v;
        return true;
    }

    // Which of the names comes next (none is the start of another); -1 when none does.
    int name(const char* const* names, int count) {
        for (int i = 0; i < count; ++i) {
            if (literal(names[i])) {
                return i;
            }
        }
        return -1;
    }

    bool month(int& value) {
        value = name(months, 12);
        return value >= 0;
    }

    bool timeOfDay(Fields& f) {
        return digits(2, f.hour) && literal(":") && digits(2, f.minute) && literal(":") &&
               digits(2, f.second);
    }

    bool onlyBlanksLeft() {
        while (at < end && (*at == ' ' || *at == '\t')) {
            ++at;
        }
        return at == end;
    }
};

// "Sun, 06 Nov 1994 08:49:37 GMT"
bool readFixdate(Cursor c, Fields& f) {
    return c.name(shortDays, 7) >= 0 && c.literal(", ") && c.digits(2, f.day) && c.literal(" ") &&
           c.month(f.month) && c.literal(" ") && c.digits(4, f.year) && c.literal(" ") &&
           c.timeOfDay(f) && c.literal(" GMT") && c.onlyBlanksLeft();
}

// "Sunday, 06-Nov-94 08:49:37 GMT"
bool readRfc850(Cursor c, Fields& f) {
    if (!(c.name(longDays, 7) >= 0 && c.literal(", ") && c.digits(2, f.day) && c.literal("-") &&
          c.month(f.month) && c.literal("-") && c.digits(2, f.year) && c.literal(" ") &&
          c.timeOfDay(f) && c.literal(" GMT") && c.onlyBlanksLeft())) {
        return false;
    }
    f.year += f.year < 70 ? 2000 : 1900;
    return true;
}

// "Sun Nov  6 08:49:37 1994" or "Sun Nov 16 08:49:37 1994"
bool readAsctime(Cursor c, Fields& f) {
    if (!(c.name(shortDays, 7) >= 0 && c.literal(" ") && c.month(f.month) && c.literal(" "))) {
        return false;
    }
    bool day = c.literal(" ") ? c.digits(1, f.day) : c.digits(2, f.day);
    return day && c.literal(" ") && c.timeOfDay(f) && c.literal(" ") && c.digits(4, f.year) &&
           c.onlyBlanksLeft();
}

bool isLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool inRange(const Fields& f) {
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int days = monthDays[f.month] + (f.month == 1 && isLeap(f.year) ? 1 : 0);
    return f.year >= 1 && f.day >= 1 && f.day <= days && f.hour < 24 && f.minute < 60 &&
           f.second < 60;
}

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar (month 1 to 12),
// counted in 400-year cycles of 146097 days from a year that starts in March.
int64_t daysSince1970(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    int64_t cycle = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfCycle = year - cycle * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfCycle = yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
    return cycle * 146097 + dayOfCycle - 719468;
}

} // namespace

bool parseHTTPDate(const char* text, std::size_t length, int64_t& seconds) {
    if (text == nullptr) {
        return false;
    }
    Cursor start{text, text + length};
    Fields f;
    if (!readFixdate(start, f) && !readRfc850(start, f) && !readAsctime(start, f)) {
        return false;
    }
    if (!inRange(f)) {
        return false;
    }
    int64_t days = daysSince1970(f.year, f.month + 1, f.day);
    seconds = days * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
    return true;
}

int64_t unixSecondsOf(const FileTime& time) {
    uint64_t ticks = (static_cast<uint64_t>(time.highDateTime) << 32) | time.lowDateTime;
    constexpr int64_t secondsFrom1601To1970 = 11644473600LL;
    return static_cast<int64_t>(ticks / 10000000) - secondsFrom1601To1970;
}

int64_t unixSecondsNow() {
    SystemTime now;
    getSystemTime(now);
    return daysSince1970(now.year, now.month, now.day) * 86400 + now.hour * 3600 + now.minute * 60 +
           now.second;
}

} // namespace ZARN
