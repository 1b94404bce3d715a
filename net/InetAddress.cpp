#include "net/InetAddress.h"

#include "net/SocketCalls.h"

#include <cstring>

namespace ZARN {

InetAddress::InetAddress() {
    std::memset(&address, 0, sizeof address);
}

InetAddress::InetAddress(uint16_t port, uint32_t hostAddress) : InetAddress() {
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostAddress);
}

const char* InetAddress::getHostAddress() {
    char dotted[16];
    formatAddress(address.sin_addr, dotted);
    text = dotted;
    return text.getContents();
}

} // namespace ZARN
