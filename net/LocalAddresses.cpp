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
    return group[0] == 'f' && group[1] == 'e' && std::strchr("89ab", group[2]) != nullptr;
}

std::string urlOf(const std::string& address, uint16_t port) {
    const std::string host = isIPv6(address) ? "[" + address + "]" : address;
    return "http://" + host + ":" + std::to_string(port) + "/";
}

} // namespace

std::vector<std::string> addressURLs(const std::vector<std::string>& addresses, uint16_t port) {
    std::vector<std::string> kept;
    std::vector<std::string> linkLocal;
    for (const std::string& address : addresses) {
        if (address.empty() || isLoopback(address)) {
            continue;
        }
        std::vector<std::string>& into = isLinkLocal(address) ? linkLocal : kept;
        if (std::find(into.begin(), into.end(), address) == into.end()) {
            into.push_back(address);
        }
    }
    std::vector<std::string>& given = kept.empty() ? linkLocal : kept;
    std::stable_partition(given.begin(), given.end(),
                          [](const std::string& address) { return !isIPv6(address); });
    std::vector<std::string> urls;
    urls.reserve(given.size());
    for (const std::string& address : given) {
        urls.push_back(urlOf(address, port));
    }
    return urls;
}

} // namespace ZARN
