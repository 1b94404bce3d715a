/*
 * Checks the socket address class at the level of bytes and of text. Ports and hosts go in as
 * plain numbers and are compared with the bytes in the raw structure, then with the printed form.
 * IPv6 addresses go in as 16 bytes and must print shortened, except mapped IPv4 ones, which print
 * dotted. The text is made from the stored address at each call, so a change to the raw structure
 * shows in the next one.
 */
#include "net/InetAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

using namespace ZARN;

namespace {

// The 16 bytes of the address as they go on the wire.
std::string bytesOf(const InetAddress& address) {
    // The length is passed along because the bytes contain zeros, at which a plain C string would
    // end.
    return std::string(reinterpret_cast<const char*>(&address.getAddress()),
                       sizeof address.getAddress());
}

} // namespace

TEST(InetAddress, ADefaultAddressIsAllZeroBytes) {
    InetAddress address;
    // The raw family field is zero here too, although getFamily answers AF_INET for a default
    // address.
    EXPECT_EQ(bytesOf(address), std::string(16, '\0'));
    EXPECT_STREQ(address.getHostAddress(), "0.0.0.0");
}

TEST(InetAddress, PortAndHostAreKeptInNetworkOrder) {
    // Port and host are given in host order, the arrays in the order of memory: 8080 is 0x1F90, so
    // its bytes are 1F 90 on any machine.
    struct {
        uint16_t port;
        uint32_t host;
        unsigned char portBytes[2];
        unsigned char hostBytes[4];
        const char* text;
    } cases[] = {
        {80, 0, {0x00, 0x50}, {0, 0, 0, 0}, "0.0.0.0"},
        {8080, 0x7F000001, {0x1F, 0x90}, {127, 0, 0, 1}, "127.0.0.1"},
        {65535, 0xFFFFFFFF, {0xFF, 0xFF}, {255, 255, 255, 255}, "255.255.255.255"},
        {1, 0xC0A80A01, {0x00, 0x01}, {192, 168, 10, 1}, "192.168.10.1"},
        {0, 0x0A000102, {0x00, 0x00}, {10, 0, 1, 2}, "10.0.1.2"},
    };
    for (const auto& c : cases) {
        InetAddress address(c.port, c.host);
        const sockaddr_in& raw = address.getAddress();
        EXPECT_EQ(raw.sin_family, AF_INET);
        EXPECT_EQ(std::memcmp(&raw.sin_port, c.portBytes, 2), 0) << c.text;
        EXPECT_EQ(std::memcmp(&raw.sin_addr, c.hostBytes, 4), 0) << c.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.sin_zero), sizeof raw.sin_zero),
                  std::string(sizeof raw.sin_zero, '\0'));
        EXPECT_STREQ(address.getHostAddress(), c.text);
    }
}

TEST(InetAddress, TheTextFollowsTheAddressAtEachCall) {
    InetAddress address(80, 0x7F000001);
    EXPECT_STREQ(address.getHostAddress(), "127.0.0.1");
    // getAddress gives a reference to the stored structure, so this write changes the object
    // itself.
    address.getAddress().sin_addr.s_addr = htonl(0x01020304);
    EXPECT_STREQ(address.getHostAddress(), "1.2.3.4");
}

namespace {

// Bytes not listed stay zero, so an empty list gives "::". The list may hold at most 16 bytes,
// since the index is not checked.
in6_addr ipv6Of(std::initializer_list<int> bytes) {
    in6_addr host;
    std::memset(&host, 0, sizeof host);
    int i = 0;
    for (int b : bytes) {
        reinterpret_cast<unsigned char*>(&host)[i++] = static_cast<unsigned char>(b);
    }
    return host;
}

} // namespace

// An IPv4 client of a dual-stack socket comes as ::ffff:a.b.c.d and must show (and count) as
// the same text as on an IPv4 socket.
TEST(InetAddress, IPv6AddressesShowShortenedAndMappedIPv4OnesDotted) {
    // A mapped address is ten zero bytes, then FF FF, then the four IPv4 bytes. With FF FE
    // instead, the last four bytes 127, 0, 0, 1 print as the groups 7f00 and 1.
    const struct {
        in6_addr host;
        const char* text;
    } cases[] = {
        {ipv6Of({}), "::"},
        {ipv6Of({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), "::1"},
        {ipv6Of({0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}), "2001:db8::1"},
        {ipv6Of({0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0x02, 0x0c, 0x29, 0xff, 0xfe, 0x3a, 0xbc, 0xde}),
         "fe80::20c:29ff:fe3a:bcde"},
        {ipv6Of({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1}), "127.0.0.1"},
        {ipv6Of({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 7}), "192.0.2.7"},
        // Not mapped: the prefix differs in one byte.
        {ipv6Of({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xfe, 127, 0, 0, 1}), "::fffe:7f00:1"},
    };
    for (const auto& c : cases) {
        // Adds the address to the message of any check that fails in this round.
        SCOPED_TRACE(c.text);
        InetAddress address(443, c.host);
        EXPECT_EQ(address.getFamily(), AF_INET6);
        EXPECT_EQ(address.getPort(), 443);
        // The length depends on the family, because sockaddr_in6 is larger than sockaddr_in.
        EXPECT_EQ(address.getLength(), static_cast<int>(sizeof(sockaddr_in6)));
        EXPECT_STREQ(address.getHostAddress(), c.text);
    }
}

TEST(InetAddress, EachFamilyHasItsOwnLengthAndThePortInHostOrder) {
    InetAddress v4(8080, 0x7F000001);
    EXPECT_EQ(v4.getFamily(), AF_INET);
    EXPECT_EQ(v4.getLength(), static_cast<int>(sizeof(sockaddr_in)));
    EXPECT_EQ(v4.getPort(), 8080);
    EXPECT_EQ(InetAddress().getFamily(), AF_INET) << "the default address is an IPv4 one";
    InetAddress any = InetAddress::anyIPv6(80);
    EXPECT_STREQ(any.getHostAddress(), "::");
    EXPECT_EQ(any.getPort(), 80);
    InetAddress loopback = InetAddress::loopbackIPv6(65535);
    EXPECT_STREQ(loopback.getHostAddress(), "::1");
    EXPECT_EQ(loopback.getPort(), 65535);
}
