/*
 * Lists the IPv4 addresses of interfaces that are up and not loopback, from the linked list that
 * getifaddrs allocates. POSIX sockets need no start-up, so startSockets is empty.
 */
#include "support/LocalNetwork.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace ZARN::test {

void startSockets() {}

std::vector<std::string> ownNetworkAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) {
        return addresses;
    }
    for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
        // An interface may come without an address, so the null test precedes the look at its
        // family.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            (i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr &&
            (ntohl(address->sin_addr.s_addr) >> 24) != 127) {
            addresses.emplace_back(text);
        }
    }
    ::freeifaddrs(all);
    return addresses;
}

} // namespace ZARN::test
