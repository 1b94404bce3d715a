/*
 * Supplies the Windows side of the network tests' helpers, on Winsock for the sockets and on the
 * process times for CPU use.
 */
#include "NetTestPlatform.h"

#include <windows.h>

namespace ZARN {

int closeTestSocket(NativeSocket s) {
    return ::closesocket(s);
}

int testSendFlags() {
    return 0;
} // Winsock raises no signal

int waitTestSocketReadable(NativeSocket s, int milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    // Split into seconds and microseconds: 1500 ms gives 1 and 500000.
    timeval limit = {milliseconds / 1000, (milliseconds % 1000) * 1000};
    int ready = ::select(0, &readable, nullptr, nullptr, &limit);
    return ready == SOCKET_ERROR ? -1 : ready;
}

uint64_t processCpuMilliseconds() {
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) {
        return 0;
    }
    auto ticks = [](const FILETIME& t) {
        return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // The times count units of 100 nanoseconds, and 10000 of them make a millisecond.
    return (ticks(kernel) + ticks(user)) / 10000;
}

} // namespace ZARN
