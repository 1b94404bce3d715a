/*
 * Lists the numeric addresses of the network interfaces that are up and not loopback. The system's
 * linked list is walked once, IPv4 and IPv6 entries become text, and each is stored with its
 * interface's name. When the list cannot be had, the result is empty.
 */
#include "net/LocalAddresses.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace ZARN {

std::vector<AdapterAddress> listAdapterAddresses() {
    std::vector<AdapterAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const sockaddr* address = entry->ifa_addr;
        // An interface can be listed without an address, so null is ruled out before sa_family is
        // read.
        if (address == nullptr || (entry->ifa_flags & IFF_UP) == 0 ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        // getnameinfo needs the length that belongs to the family, and ifaddrs does not carry it.
        socklen_t size = 0;
        if (address->sa_family == AF_INET) {
            size = sizeof(sockaddr_in);
        } else if (address->sa_family == AF_INET6) {
            size = sizeof(sockaddr_in6);
        } else {
            continue;
        }
        char text[NI_MAXHOST];
        if (getnameinfo(address, size, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) {
            continue;
        }
        std::string name(text);
        // A zone means nothing to a client.
        addresses.push_back(
            {name.substr(0, name.find('%')), entry->ifa_name != nullptr ? entry->ifa_name : ""});
    }
    freeifaddrs(list);
    return addresses;
}

} // namespace ZARN
