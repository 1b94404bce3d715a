#pragma once
#include <cstdint>

namespace ZARN {

// Milliseconds of a clock that only moves forward (GetTickCount64 on Windows); for time-outs.
uint64_t monotonicMilliseconds();

} // namespace ZARN
