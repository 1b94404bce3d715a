#pragma once
// This machine's network as the tests see it.
#include <cstdint>
#include <string>
#include <vector>

namespace ZARN::test {

// Starts the socket library once for the whole process (Winsock; nothing on POSIX). Every
// call of this library that needs a socket does it itself.
void startSockets();
// A port that nothing was bound to on any local address a moment ago, and that the system
// gives no connection as its own end; 0 when none was found.
uint16_t freePort();
// Whether the system can bind a socket to ::1.
bool hasIPv6Loopback();
// The IPv4 addresses of this machine that are not loopback ones (as text), of the interfaces
// that are up; empty when it has none.
std::vector<std::string> ownNetworkAddresses();

} // namespace ZARN::test
