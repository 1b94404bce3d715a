#pragma once

namespace ZARN::test {

// Puts the process in another time zone for its lifetime, where the OS lets a process choose
// its own (the TZ variable on POSIX); elsewhere it changes nothing and says so.
class TimeZoneOverride {
public:
    // zone in the POSIX form, e.g. "ZRN-14" for fourteen hours east of UTC.
    explicit TimeZoneOverride(const char* zone);
    ~TimeZoneOverride();
    TimeZoneOverride(const TimeZoneOverride&) = delete;
    TimeZoneOverride& operator=(const TimeZoneOverride&) = delete;

    bool isActive() const { return active; }

private:
    bool active = false;
    bool hadZone = false;
    char previous[128] = {};
};

} // namespace ZARN::test
