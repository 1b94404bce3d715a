#pragma once
#include "core/Object.h"
#include "core/String.h"
#include "system/FileTime.h"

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

    const char* getText() const { return text.getContents(); }
    const SystemTime& getTime() const { return time; }

private:
    void render(const SystemTime& value);

    int gmt;
    String text;
    SystemTime time;
};

} // namespace ZARN
