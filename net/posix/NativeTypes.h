#pragma once
// Native types of the networking classes on POSIX systems.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace ZARN {
using NativeSocket = int;
inline constexpr NativeSocket invalidSocket = -1;
} // namespace ZARN
