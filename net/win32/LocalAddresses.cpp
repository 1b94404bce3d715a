/*
 * Lists the numeric unicast addresses of the adapters that are up and not software loopback, each
 * with its adapter's name. One function fetches the system's adapter list into a byte buffer, the
 * other walks the adapters and their addresses inside it. When the list cannot be had, the result
 * is empty.
 */
#include "net/LocalAddresses.h"
#include "system/win32/WideName.h"

// winsock2.h before windows.h, which iphlpapi.h includes.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <vector>

namespace ZARN {

namespace {

// GetAdaptersAddresses's list, grown until it fits; empty when the system cannot tell.
std::vector<unsigned char> adapterList() {
    const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16384;
    std::vector<unsigned char> buffer;
    // On ERROR_BUFFER_OVERFLOW the call has put the length it needs into size, and the next pass
    // grows the buffer to it. The list may grow again between two calls, hence more than one
    // retry, but a bounded number.
    for (int attempt = 0; attempt < 4; ++attempt) {
        buffer.resize(size);
        ULONG result =
            GetAdaptersAddresses(AF_UNSPEC, flags, nullptr,
                                 reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
        if (result == ERROR_SUCCESS) {
            return buffer;
        }
        if (result != ERROR_BUFFER_OVERFLOW) {
            break;
        }
    }
    return {};
}

} // namespace

std::vector<AdapterAddress> listAdapterAddresses() {
    std::vector<AdapterAddress> addresses;
    std::vector<unsigned char> buffer = adapterList();
    if (buffer.empty()) {
        return addresses;
    }
    // The Next pointers, names and addresses all point into buffer, so it must stay alive and
    // unresized during the walk.
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp || adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            continue;
        }
        const std::string adapterName =
            adapter->FriendlyName != nullptr ? narrowText(adapter->FriendlyName) : std::string();
        for (IP_ADAPTER_UNICAST_ADDRESS* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const SOCKET_ADDRESS& address = unicast->Address;
            if (address.lpSockaddr == nullptr) {
                continue;
            }
            char text[NI_MAXHOST];
            if (getnameinfo(address.lpSockaddr, address.iSockaddrLength, text, sizeof text, nullptr,
                            0, NI_NUMERICHOST) != 0) {
                continue;
            }
            std::string name(text);
            // The zone is cut off: "fe80::1%12" becomes "fe80::1". Without a '%', find gives npos
            // and substr keeps the whole text.
            addresses.push_back({name.substr(0, name.find('%')), adapterName});
        }
    }
    return addresses;
}

} // namespace ZARN
