#pragma once
// The time limit of a socket wait in the form select takes, for the waits of one socket
// (SocketCalls) and of several (SocketSelector).
#include "net/NativeTypes.h"

namespace ZARN {

// Microseconds as a timeval in value, which the answer points to; null (no limit) when
// microseconds is negative.
inline timeval* toTimeval(long long microseconds, timeval& value) {
    if (microseconds < 0) {
        return nullptr;
    }
    value.tv_sec = static_cast<long>(microseconds / 1000000);
    value.tv_usec = static_cast<long>(microseconds % 1000000);
    return &value;
}

} // namespace ZARN
