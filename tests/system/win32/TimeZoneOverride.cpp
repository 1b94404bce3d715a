#include "TimeZoneOverride.h"

namespace ZARN::test {

// FileTimeToLocalFileTime follows the system's zone, which a process cannot change for itself.
TimeZoneOverride::TimeZoneOverride(const char*) {}

TimeZoneOverride::~TimeZoneOverride() = default;

} // namespace ZARN::test
