#pragma once
// Processor time, for tests that check that a wait does not spin (posix/ and win32/CpuTime.cpp).
#include <cstdint>

namespace ZARN::test {

// Processor time (user and system) this process has used so far.
uint64_t processCpuMilliseconds();

} // namespace ZARN::test
