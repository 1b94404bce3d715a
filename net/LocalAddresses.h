#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ZARN {

// The numeric addresses of every interface of this machine that is up and is not a loopback,
// IPv4 and IPv6, as the system lists them ("10.0.0.5", "fe80::1"; without a zone). Empty when
// the system cannot tell. Safe from any thread.
std::vector<std::string> listLocalAddresses();

// The URLs to give out for a server on port, one per address, "http://ADDRESS:PORT/" with an
// IPv6 address in brackets: IPv4 addresses first, then IPv6, each in the given order, without
// duplicates. Loopback addresses (127.0.0.0/8, ::1) never appear; link-local IPv6 addresses
// (fe80::/10) appear only when there is no other address to give out.
std::vector<std::string> addressURLs(const std::vector<std::string>& addresses, uint16_t port);

} // namespace ZARN
