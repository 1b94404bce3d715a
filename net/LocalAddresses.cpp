/*
 * Chooses which of a machine's addresses to offer and writes them as http URLs. addressURLs and
 * reachableURLs both pass their input through givenAddresses, which filters, removes duplicates
 * and orders, and then format each survivor with urlOf. The address texts alone decide the family
 * and the kind of address.
 */
#include "net/LocalAddresses.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ZARN {

namespace {

bool isIPv6(const std::string& address) {
    return address.find(':') != std::string::npos;
}

bool isLoopback(const std::string& address) {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    return address.rfind("127.", 0) == 0 || address == "::1";
}

// fe80::/10: the first group is fe80 to febf, written in full (link-local groups have no
// leading zeros to drop).
bool isLinkLocal(const std::string& address) {
    if (!isIPv6(address) || address.size() < 4 || address.find(':') != 4) {
        return false;
    }
    std::string group = address.substr(0, 4);
    std::transform(group.begin(), group.end(), group.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A /10 prefix fixes the top two bits of the third digit as 10, which leaves 8, 9, a and b.
    return group[0] == 'f' && group[1] == 'e' && std::strchr("89ab", group[2]) != nullptr;
}

std::string urlOf(const std::string& address, uint16_t port) {
    const std::string host = isIPv6(address) ? "[" + address + "]" : address;
    return "http://" + host + ":" + std::to_string(port) + "/";
}

// The addresses to give out, by the rules of addressURLs, in their order.
std::vector<AdapterAddress> givenAddresses(const std::vector<AdapterAddress>& addresses) {
    std::vector<AdapterAddress> kept;
    std::vector<AdapterAddress> linkLocal;
    for (const AdapterAddress& entry : addresses) {
        if (entry.address.empty() || isLoopback(entry.address)) {
            continue;
        }
        std::vector<AdapterAddress>& into = isLinkLocal(entry.address) ? linkLocal : kept;
        // Texts are compared exactly, and the first entry wins, so a repeated address keeps the
        // adapter name it first came with.
        if (std::none_of(into.begin(), into.end(), [&entry](const AdapterAddress& known) {
                return known.address == entry.address;
            })) {
            into.push_back(entry);
        }
    }
    // Link-local addresses are given out only when no other kind was found.
    std::vector<AdapterAddress>& given = kept.empty() ? linkLocal : kept;
    // Puts IPv4 first and keeps the order within each family: IPv6 A, IPv4 B, IPv6 C becomes B, A,
    // C.
    std::stable_partition(given.begin(), given.end(),
                          [](const AdapterAddress& entry) { return !isIPv6(entry.address); });
    return given;
}

} // namespace

const char* const thisComputerName = "This computer";

std::vector<std::string> listLocalAddresses() {
    std::vector<std::string> addresses;
    for (AdapterAddress& entry : listAdapterAddresses()) {
        addresses.push_back(std::move(entry.address));
    }
    return addresses;
}

std::vector<std::string> addressURLs(const std::vector<std::string>& addresses, uint16_t port) {
    std::vector<AdapterAddress> named;
    named.reserve(addresses.size());
    for (const std::string& address : addresses) {
        // The adapter name stays empty because only the address is used below.
        named.push_back({address, std::string()});
    }
    std::vector<std::string> urls;
    for (const AdapterAddress& entry : givenAddresses(named)) {
        urls.push_back(urlOf(entry.address, port));
    }
    return urls;
}

std::vector<AddressURL> reachableURLs(const std::vector<AdapterAddress>& addresses, uint16_t port,
                                      bool localOnly) {
    std::vector<AddressURL> urls;
    // The list is ignored here, since givenAddresses would drop the loopback addresses that this
    // case needs.
    if (localOnly) {
        urls.push_back({urlOf("127.0.0.1", port), thisComputerName});
        urls.push_back({urlOf("::1", port), thisComputerName});
        return urls;
    }
    for (const AdapterAddress& entry : givenAddresses(addresses)) {
        urls.push_back({urlOf(entry.address, port), entry.adapter});
    }
    return urls;
}

} // namespace ZARN
