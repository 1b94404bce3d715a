#pragma once
// What the test client and the tests need of the OS beyond the calls that POSIX sockets and
// Winsock share (posix/ and win32/NetTestPlatform.cpp).
#include "net/NativeTypes.h"

#include <cstdint>

namespace ZARN {

int closeTestSocket(NativeSocket s);
// Flags for send that keep a write to a vanished peer from killing the process.
int testSendFlags();
// 1 when s becomes readable within milliseconds, 0 on time-out, -1 on failure.
int waitTestSocketReadable(NativeSocket s, int milliseconds);
// Processor time (user and system) this process has used so far.
uint64_t processCpuMilliseconds();

} // namespace ZARN
