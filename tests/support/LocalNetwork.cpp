#include "support/LocalNetwork.h"

#include "core/Exception.h"
#include "net/InetAddress.h"
#include "net/SocketStream.h"

namespace ZARN::test {

uint16_t freePort() {
    startSockets();
    SocketStream probe;
    if (probe.bind(InetAddress(0, 0)) != 0) {
        return 0;
    }
    return probe.getLocalPort();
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
