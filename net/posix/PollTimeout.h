#pragma once
// The time limit of a socket wait in the form poll takes, for the waits of one socket
// (SocketCalls) and of several (SocketSelector).

namespace ZARN {

// Microseconds (negative: no limit) as poll's milliseconds, rounded up and capped.
inline int toPollTimeout(long long microseconds) {
    if (microseconds < 0) {
        return -1;
    }
    long long milliseconds = (microseconds + 999) / 1000; // never wake early into a spin
    return milliseconds > 2000000000 ? 2000000000 : static_cast<int>(milliseconds);
}

} // namespace ZARN
