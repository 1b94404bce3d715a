/*
 * Starts Winsock for the tests and lists the IPv4 addresses of adapters that are up, leaving out
 * loopback ones. The list is built inside one caller-supplied buffer, whose records point to each
 * other, so the buffer must outlive the walk.
 */
#include "support/LocalNetwork.h"

#include "net/SocketLibrary.h"

// Winsock before windows.h, which would otherwise bring in the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>

namespace ZARN::test {

void startSockets() {
    // A function-local static is constructed on the first call only and lives until the process
    // ends, so repeated calls cost nothing.
    static SocketLibrary library;
}

// The adapters' IPv4 addresses as the system lists them (under Wine, the Linux interfaces').
std::vector<std::string> ownNetworkAddresses() {
    std::vector<std::string> addresses;
    ULONG size = 16384;
    std::vector<unsigned char> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // When 16384 bytes are too few, the call stores the needed size in size. Resizing may move the
    // buffer, so adapters is taken from it again.
    if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    }
    // Runs after a successful first call as well, and simply fills the buffer once more.
    if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) != NO_ERROR) {
        return addresses;
    }
    for (auto* a = adapters; a != nullptr; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            continue;
        }
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
            if (address->sin_family == AF_INET && (ntohl(address->sin_addr.s_addr) >> 24) != 127) {
                char text[INET_ADDRSTRLEN];
                if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
                    addresses.emplace_back(text);
                }
            }
        }
    }
    return addresses;
}

} // namespace ZARN::test
