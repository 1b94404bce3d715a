#include "net/InetAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ZARN;

namespace {

// The 16 bytes of the address as they go on the wire.
std::string bytesOf(const InetAddress& address) {
    return std::string(reinterpret_cast<const char*>(&address.getAddress()),
                       sizeof address.getAddress());
}

} // namespace

TEST(InetAddress, ADefaultAddressIsAllZeroBytes) {
    InetAddress address;
    EXPECT_EQ(bytesOf(address), std::string(16, '\0'));
    EXPECT_STREQ(address.getHostAddress(), "0.0.0.0");
}

TEST(InetAddress, PortAndHostAreKeptInNetworkOrder) {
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
    address.getAddress().sin_addr.s_addr = htonl(0x01020304);
    EXPECT_STREQ(address.getHostAddress(), "1.2.3.4");
}
