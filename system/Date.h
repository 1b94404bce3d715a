#pragma once
#include "core/Object.h"
#include "system/FileTime.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

// One point in time, rendered once at construction: with gmt set as an HTTP date in UTC
// ("Sun, 06 Nov 1994 08:49:37 GMT"), otherwise in local time without the suffix.
class Date : public Object {
public:
    // Now.
    explicit Date(int gmt);
    // A file's UTC time; converted to local time when gmt is 0.
    Date(const FileTime& fileTime, int gmt);
    // A given calendar time, rendered as it stands.
    Date(const SystemTime& time, int gmt);

    const char* getText() const { return text; }
    const SystemTime& getTime() const { return time; }

private:
    void render(const SystemTime& value);

    int gmt;
    char text[48] = {}; // the longest: "Sun, 65535 Jan 65535 65535:65535:65535 GMT"
    SystemTime time;
};

// The seconds since 1970 UTC of an HTTP date of length bytes in one of its three forms:
// "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" (years 70 to 99 in the
// 1900s, 00 to 69 in the 2000s) and "Sun Nov  6 08:49:37 1994"; blanks may follow. Names are
// matched as written, the day's name is not checked against the date. True and seconds set;
// false and seconds unchanged for any other text, a field out of range (a 31 April, second 60,
// year 0) included. Reads no byte beyond length; text may be null when length is 0.
bool parseHTTPDate(const char* text, std::size_t length, int64_t& seconds);

// The whole seconds since 1970 UTC of a file time (rounded down), as its HTTP date shows it.
int64_t unixSecondsOf(const FileTime& time);
// The whole seconds since 1970 UTC of the system's clock now.
int64_t unixSecondsNow();

} // namespace ZARN
