#pragma once
#include "core/Object.h"

#include "net/NativeTypes.h"

#include <cstdint>

namespace ZARN {

// An IPv4 or IPv6 address and port, in the form the socket calls take.
class InetAddress : public Object {
public:
    // Room for the longest text getHostAddress gives, its NUL included.
    static constexpr int textSize = 46;

    // All bytes zero: no family, shown as "0.0.0.0".
    InetAddress();
    // An IPv4 address; hostAddress in host byte order, 0 is every local address.
    InetAddress(uint16_t port, uint32_t hostAddress);
    // An IPv6 address; host holds its 16 bytes in network order.
    InetAddress(uint16_t port, const in6_addr& host);
    // [::], every local address of both families on a dual-stack socket.
    static InetAddress anyIPv6(uint16_t port);
    // [::1].
    static InetAddress loopbackIPv6(uint16_t port);

    // AF_INET6 for an IPv6 address, AF_INET otherwise (also for the default address).
    int getFamily() const;
    // The port in host order.
    uint16_t getPort() const;
    // The address's text, kept until the next call: dotted decimal for IPv4 and for an IPv4
    // address mapped into IPv6 (::ffff:a.b.c.d shows as a.b.c.d, so that one client has one
    // text on either kind of socket), the usual shortened hexadecimal form otherwise (::1).
    const char* getHostAddress();

    // The IPv4 view of the address, for callers that know it is one.
    sockaddr_in& getAddress() { return address.v4; }
    const sockaddr_in& getAddress() const { return address.v4; }
    // The whole address as the socket calls take and fill it.
    sockaddr_storage& getStorage() { return address.storage; }
    const sockaddr_storage& getStorage() const { return address.storage; }
    const sockaddr* getSockaddr() const { return &address.any; }
    // The length of the family's address structure.
    int getLength() const;

private:
    union {
        sockaddr any;
        sockaddr_in v4;
        sockaddr_in6 v6;
        sockaddr_storage storage;
    } address;
    char text[textSize] = "0.0.0.0";
};

} // namespace ZARN
