#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace ZARN {

// One address of an interface and the name of its adapter as the system shows it to the user:
// on Windows the adapter's friendly name ("Ethernet", "Wi-Fi"), on Linux the interface's name
// ("eth0"); UTF-8, empty when the system gives none.
struct AdapterAddress {
    std::string address;
    std::string adapter;
};

// A URL to give out and the adapter it reaches the machine through.
struct AddressURL {
    std::string url;
    std::string adapter;
};

// What the adapter column says for the loopback URLs of a server for this computer only.
extern const char* const thisComputerName;

// The numeric addresses of every interface of this machine that is up and is not a loopback,
// IPv4 and IPv6, as the system lists them ("10.0.0.5", "fe80::1"; without a zone), each with
// its adapter's name. Empty when the system cannot tell. Safe from any thread.
std::vector<AdapterAddress> listAdapterAddresses();

// The addresses of listAdapterAddresses alone.
std::vector<std::string> listLocalAddresses();

// The URLs to give out for a server on port, one per address, "http://ADDRESS:PORT/" with an
// IPv6 address in brackets: IPv4 addresses first, then IPv6, each in the given order, without
// duplicates. Loopback addresses (127.0.0.0/8, ::1) never appear; link-local IPv6 addresses
// (fe80::/10) appear only when there is no other address to give out.
std::vector<std::string> addressURLs(const std::vector<std::string>& addresses, uint16_t port);

// The URLs that reach a server on port: for this computer only exactly http://127.0.0.1:PORT/
// and http://[::1]:PORT/, named thisComputerName; otherwise those of addressURLs, each named
// after the adapter its address was first listed with.
std::vector<AddressURL> reachableURLs(const std::vector<AdapterAddress>& addresses, uint16_t port,
                                      bool localOnly);

} // namespace ZARN
