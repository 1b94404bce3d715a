// The listener over IPv4 and IPv6, for everyone on the network or for this computer only.
#include "ServerFixture.h"

#include <memory>
#include <string>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

struct Reach {
    const char* client; // the address the client connects to
    bool localOnly;
};

std::string nameOf(const testing::TestParamInfo<Reach>& info) {
    std::string name = info.param.client;
    for (char& c : name) {
        if (c == '.' || c == ':') {
            c = '_';
        }
    }
    return std::string(info.param.localOnly ? "LocalOnly_" : "Everyone_") + name;
}

bool isIPv6(const std::string& address) {
    return address.find(':') != std::string::npos;
}

// The request line's log entry for a client at address.
std::string requestEntry(const std::string& address) {
    return "<date> [" + address + "]  GET /a.txt HTTP/1.0\r\n";
}

class LoopbackReach : public ServerFixture, public testing::WithParamInterface<Reach> {};

} // namespace

// Each loopback client is served in both modes and logged by its own address: an IPv4 client of
// the dual-stack socket as 127.0.0.1, not ::ffff:127.0.0.1.
TEST_P(LoopbackReach, AGetIsServedAndLoggedWithTheClientsAddress) {
    const std::string client = GetParam().client;
    if (isIPv6(client) && !hasIPv6Loopback()) {
        GTEST_SKIP() << "this system has no IPv6 loopback address";
    }
    localOnly = GetParam().localOnly;
    folder.write("a.txt", "alpha\n");
    ASSERT_NO_FATAL_FAILURE(startServer());
    if (hasIPv6Loopback()) {
        EXPECT_TRUE(listener->listensOnIPv6());
        EXPECT_EQ(listener->getSocketCount(), localOnly || !HTTPListener::prefersDualStack ? 2 : 1)
            << "everyone: one dual-stack socket where the system prefers it, else an IPv4 and an "
               "IPv6-only one; this computer only: 127.0.0.1 and ::1";
    }
    TestClient connection(port, ConnectOptions().to(client));
    ASSERT_TRUE(connection.connected());
    ASSERT_TRUE(connection.send("GET /a.txt HTTP/1.0\r\n\r\n"));
    std::string answer = connection.receiveAll();
    EXPECT_EQ(answer.substr(answer.size() >= 6 ? answer.size() - 6 : 0), "alpha\n");
    ASSERT_TRUE(context->waitForLog(2));
    EXPECT_EQ(normalisedLog()[0], requestEntry(client));
}

INSTANTIATE_TEST_SUITE_P(Clients, LoopbackReach,
                         testing::Values(Reach{"127.0.0.1", false}, Reach{"::1", false},
                                         Reach{"127.0.0.1", true}, Reach{"::1", true}),
                         nameOf);

// Only the loopback addresses take connections of a local-only server: 127.0.0.2 is another
// loopback address, the network addresses are the machine's own; everyone's server takes them
// all, which shows that each is an address a client could reach.
TEST_F(ServerFixture, ThisComputerOnlyRefusesEveryAddressButTheLoopbackOnes) {
    std::vector<std::string> others = ownNetworkAddresses();
    if (others.empty()) {
        std::printf("note: no network address on this machine; 127.0.0.2 only\n");
    }
    others.insert(others.begin(), "127.0.0.2");
    for (bool local : {false, true}) {
        SCOPED_TRACE(local ? "this computer only" : "everyone");
        localOnly = local;
        ASSERT_NO_FATAL_FAILURE(startServer());
        for (const std::string& address : others) {
            SCOPED_TRACE(address);
            TestClient connection(port, ConnectOptions().to(address));
            EXPECT_EQ(connection.connected(), !local);
        }
        TestClient loopback(port, ConnectOptions().to("127.0.0.1"));
        EXPECT_TRUE(loopback.connected());
        loopback.close();
        stopServer();
        ASSERT_TRUE(context->getLink()->waitForHandlersBelow(1, 10000));
    }
}

// The share is counted by the address's text, so that the same client counts once whether it
// came to an IPv4 socket (127.0.0.1) or as ::ffff:127.0.0.1 to a dual-stack one: two listeners
// of one owner, a local-only one (an IPv4 socket) and everyone's (dual-stack), hold one client
// connection each.
TEST_F(ServerFixture, AMappedAndAPlainIPv4PeerShareOneCount) {
    if (!hasIPv6Loopback()) {
        GTEST_SKIP() << "this system has no IPv6, so no IPv4-mapped peers";
    }
    if (!HTTPListener::prefersDualStack) {
        GTEST_SKIP() << "everyone's listener takes IPv4 on an IPv4 socket here: no mapped peers";
    }
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    localOnly = true;
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_EQ(listener->getSocketCount(), 2);
    context->setLocalOnly(false);
    context->setPort(0);
    HTTPListener dualStack(*context);
    ASSERT_TRUE(dualStack.isListening());
    ASSERT_EQ(dualStack.getSocketCount(), 1);
    dualStack.start();

    auto plain = holdATransfer(port);
    auto mapped = holdATransfer(dualStack.getLocalPort());
    EXPECT_TRUE(waitForHandlers(*context->getLink(), 2, 5000));
    EXPECT_EQ(context->getLink()->handlersFrom("127.0.0.1"), 2);
    EXPECT_EQ(context->getLink()->handlersFrom("::ffff:127.0.0.1"), 0);
    plain->reset();
    mapped->reset();
    dualStack.stop();
    EXPECT_TRUE(dualStack.wait(10000));
}
