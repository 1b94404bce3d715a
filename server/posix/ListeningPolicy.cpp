#include "server/HTTPListener.h"

namespace ZARN {

// Linux gives an IPv4 client of a dual-stack socket an IPv6 socket with a mapped address, which
// costs every connection more work in the system than a plain IPv4 socket does (the client's
// too, on the same machine): an IPv4 socket and an IPv6-only one, as most servers here listen.
const bool HTTPListener::prefersDualStack = false;

} // namespace ZARN
