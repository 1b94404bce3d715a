#include "support/LocalNetwork.h"

#include "core/Exception.h"
#include "net/InetAddress.h"
#include "net/SocketStream.h"

#include <chrono>
#include <random>

namespace ZARN::test {

// Below the ranges the systems take a connection's own port from (32768 on Linux, 49152 on
// Windows): a port the system chose for us would be one of those, and a client of a test
// running beside this one could take it as its own end before the program under test binds it.
uint16_t freePort() {
    startSockets();
    constexpr unsigned first = 20000;
    constexpr unsigned count = 12768;
    std::random_device seed;
    std::mt19937 pick(seed() ^ static_cast<unsigned>(
                                   std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 500; ++attempt) {
        auto port = static_cast<uint16_t>(first + pick() % count);
        SocketStream probe;
        if (probe.bind(InetAddress(port, 0)) == 0) {
            return port;
        }
    }
    return 0;
}

bool hasIPv6Loopback() {
    startSockets();
    try {
        SocketStream probe(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
        return probe.bind(InetAddress::loopbackIPv6(0)) == 0;
    } catch (const InvalidSocketException&) {
        return false;
    }
}

} // namespace ZARN::test
