/*
 * Holds a socket address of either family in one union and turns it into text. The constructors
 * fill the member of their family, and the family field they set then decides which member the
 * port, length and text are read from. getHostAddress rewrites the object's own buffer on each
 * call, so a caller that needs an earlier text must copy it first.
 */
#include "net/InetAddress.h"

#include "core/TextBuilder.h"
#include "net/SocketCalls.h"

#include <cstring>

namespace ZARN {

namespace {

// ::ffff:a.b.c.d: ten zero bytes, two 0xff bytes, then the IPv4 address.
bool isMappedIPv4(const in6_addr& host) {
    static const unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(&host, prefix, sizeof prefix) == 0;
}

// a.b.c.d of four bytes in network order, each in decimal without leading zeros.
void formatDotted(const unsigned char* bytes, char (&text)[InetAddress::textSize]) {
    TextBuilder dotted(text, sizeof text);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            dotted.add('.');
        }
        dotted.addNumber(bytes[i]);
    }
}

} // namespace

InetAddress::InetAddress() {
    // The other constructors delegate here, so fields they leave alone, such as the IPv6 flow
    // label and scope id, are 0.
    std::memset(&address, 0, sizeof address);
}

InetAddress::InetAddress(uint16_t port, uint32_t hostAddress) : InetAddress() {
    address.v4.sin_family = AF_INET;
    address.v4.sin_port = htons(port);
    // Host value 0x7F000001 is stored as bytes 7F 00 00 01, which formatDotted reads in that order
    // as 127.0.0.1.
    address.v4.sin_addr.s_addr = htonl(hostAddress);
}

InetAddress::InetAddress(uint16_t port, const in6_addr& host) : InetAddress() {
    address.v6.sin6_family = AF_INET6;
    address.v6.sin6_port = htons(port);
    address.v6.sin6_addr = host;
}

InetAddress InetAddress::anyIPv6(uint16_t port) {
    in6_addr any;
    std::memset(&any, 0, sizeof any);
    return InetAddress(port, any);
}

InetAddress InetAddress::loopbackIPv6(uint16_t port) {
    in6_addr loopback;
    std::memset(&loopback, 0, sizeof loopback);
    reinterpret_cast<unsigned char*>(&loopback)[15] = 1;
    return InetAddress(port, loopback);
}

int InetAddress::getFamily() const {
    // Any family but AF_INET6 counts as IPv4, which lets the zeroed default address take the IPv4
    // paths.
    return address.any.sa_family == AF_INET6 ? AF_INET6 : AF_INET;
}

uint16_t InetAddress::getPort() const {
    return ntohs(getFamily() == AF_INET6 ? address.v6.sin6_port : address.v4.sin_port);
}

int InetAddress::getLength() const {
    return getFamily() == AF_INET6 ? static_cast<int>(sizeof address.v6)
                                   : static_cast<int>(sizeof address.v4);
}

const char* InetAddress::getHostAddress() {
    if (getFamily() != AF_INET6) {
        formatDotted(reinterpret_cast<const unsigned char*>(&address.v4.sin_addr), text);
    } else if (isMappedIPv4(address.v6.sin6_addr)) {
        // Skips the 12 prefix bytes that isMappedIPv4 has matched, leaving the four IPv4 bytes.
        formatDotted(reinterpret_cast<const unsigned char*>(&address.v6.sin6_addr) + 12, text);
    } else {
        formatAddress(address.v6.sin6_addr, text);
    }
    return text;
}

} // namespace ZARN
