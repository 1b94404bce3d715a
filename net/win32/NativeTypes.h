#pragma once
// Native types of the networking classes on Windows (Winsock 2).
#include <winsock2.h>
#include <ws2tcpip.h>

namespace ZARN {
using NativeSocket = SOCKET;
inline constexpr NativeSocket invalidSocket = INVALID_SOCKET;
} // namespace ZARN
