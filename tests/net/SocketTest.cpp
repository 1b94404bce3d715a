/*
 * Runs the socket classes against the operating system itself and checks how success and failure
 * are reported. Two kinds of failure are told apart: a closed or uncreatable socket, or a failed
 * accept, throws InvalidSocketException, while a refused bind comes back as a non-zero result. The
 * loopback tests share a fixture that supplies a listener and its port; a TestClient connects to
 * that port and the test examines the accepted server end. The last test needs no connection and
 * feeds a system error number straight to the function that describes it.
 */
#include "net/Socket.h"

#include "Loopback.h"
#include "core/Exception.h"
#include "net/SocketCalls.h"
#include "net/SocketSelector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

TEST(Socket, AFamilyTheSystemDoesNotKnowFailsToCreate) {
    try {
        // Creation fails inside the constructor, so no object is left to close. The exception
        // carries the system's error number, hence the check for a non-zero code.
        Socket socket(12345, SOCK_STREAM, 0);
        ADD_FAILURE() << "a socket was created";
    } catch (const InvalidSocketException& e) {
        EXPECT_STREQ(e.getMessage(), "Failed to create a socket");
        EXPECT_NE(e.getCode(), 0);
    }
}

TEST(Socket, EveryOperationOnAClosedSocketThrows) {
    char buffer[64] = "data";
    InetAddress address(0, 0x7F000001);
    sockaddr_in peer;
    int value = 1;
    // The lambdas that capture by reference use the locals above, so those must outlive this
    // table. The entries with 0 bytes or a line buffer of size 1 have nothing to transfer, yet
    // they must still throw: an early return for empty work may not come before the check for a
    // closed socket. The selector entries show that a closed stream is refused there too.
    const std::vector<std::pair<const char*, std::function<void(SocketStream&)>>> operations = {
        {"getSocket", [](SocketStream& s) { s.getSocket(); }},
        {"bind", [&](SocketStream& s) { s.bind(address); }},
        {"listen", [](SocketStream& s) { s.listen(1); }},
        {"setOption", [&](SocketStream& s) { s.setOption(SO_REUSEADDR, &value, sizeof value); }},
        {"setNoDelay", [](SocketStream& s) { s.setNoDelay(true); }},
        {"setNonBlocking", [](SocketStream& s) { s.setNonBlocking(true); }},
        {"shutdown", [](SocketStream& s) { s.shutdown(Socket::shutdownBoth); }},
        {"getPeerName", [&](SocketStream& s) { s.getPeerName(peer); }},
        {"getLocalPort", [](SocketStream& s) { s.getLocalPort(); }},
        {"accept", [&](SocketStream& s) { delete s.accept(address); }},
        {"readLine", [&](SocketStream& s) { s.readLine(buffer, sizeof buffer, 10); }},
        {"readLine of size 1", [&](SocketStream& s) { s.readLine(buffer, 1, 10); }},
        {"send", [&](SocketStream& s) { s.send(buffer, 4, 0, 1); }},
        {"send of 0 bytes", [&](SocketStream& s) { s.send(buffer, 0, 0, 1); }},
        {"sendFormat", [](SocketStream& s) { s.sendFormat("%d", 1); }},
        {"receive", [&](SocketStream& s) { s.receive(buffer, sizeof buffer); }},
        {"receive of 0 bytes", [&](SocketStream& s) { s.receive(buffer, 0); }},
        {"addRead", [](SocketStream& s) { SocketSelector(0, 0).addRead(&s); }},
        {"addWrite", [](SocketStream& s) { SocketSelector(0, 0).addWrite(&s); }},
        {"isReadable", [](SocketStream& s) { SocketSelector(0, 0).isReadable(&s); }},
        {"isWritable", [](SocketStream& s) { SocketSelector(0, 0).isWritable(&s); }},
    };
    for (const auto& [name, operation] : operations) {
        // A fresh stream for each entry keeps one operation from changing the state the next one
        // meets.
        SocketStream stream;
        stream.close();
        EXPECT_FALSE(stream.isOpen());
        try {
            operation(stream);
            ADD_FAILURE() << name << " did not throw";
        } catch (const InvalidSocketException& e) {
            // The message names getSocket whichever operation was called, the selector's included.
            // The code is 0 because the socket was already closed and no system call failed.
            EXPECT_STREQ(e.getMessage(), "Socket::getSocket,1,InvalidSocket") << name;
            EXPECT_EQ(e.getCode(), 0) << name;
        }
        stream.close(); // closing again does nothing
    }
}

using SocketLoopback = LoopbackTest;

TEST_F(SocketLoopback, BytesReadAheadDoNotOutliveTheClose) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(client.send("line\r\nleft over"));
    char line[64];
    // The count includes the line end: four letters, CR and LF make 6. The client sent more than
    // the line in the same call, so the server may already hold "left over" in its own buffer.
    ASSERT_EQ(server->readLine(line, sizeof line, enough), 6);
    server->close();
    char rest[64];
    // Bytes held from before the close must not be handed out, so receive has to throw even if its
    // buffer could satisfy the call.
    EXPECT_THROW(server->receive(rest, sizeof rest), InvalidSocketException);
}

TEST_F(SocketLoopback, AcceptOnANonBlockingListenerWithNothingWaitingThrows) {
    // Without this, accept would block, since no client has connected yet.
    ASSERT_EQ(listener.setNonBlocking(true), 0);
    InetAddress peer;
    try {
        delete listener.accept(peer);
        ADD_FAILURE() << "accept returned without a connection";
    } catch (const InvalidSocketException& e) {
        EXPECT_STREQ(e.getMessage(), "StreamSocket,1,accept,Failed to accept a socket");
        // The code lets a caller tell "nobody is waiting" from a real failure, though both arrive
        // as the same exception type.
        EXPECT_TRUE(isWouldBlock(e.getCode())) << e.getCode();
    }
    // The listener still works once a client comes.
    TestClient client;
    ASSERT_EQ(client.connect(port), ConnectResult::connected);
    EXPECT_NE(acceptWithin(enough), nullptr);
}

TEST_F(SocketLoopback, AcceptTellsThePeersAddress) {
    TestClient client;
    ASSERT_EQ(client.connect(port), ConnectResult::connected);
    InetAddress peer;
    auto server = acceptWithin(enough, &peer);
    ASSERT_NE(server, nullptr);
    EXPECT_STREQ(peer.getHostAddress(), "127.0.0.1");
    // The address keeps its port in network byte order, so it is converted before the comparison.
    // The server's view of the peer's port must equal the client's own local port.
    EXPECT_EQ(ntohs(peer.getAddress().sin_port), client.getLocalPort());

    sockaddr_in name;
    ASSERT_EQ(server->getPeerName(name), 0);
    EXPECT_EQ(name.sin_family, AF_INET);
    EXPECT_EQ(ntohs(name.sin_port), client.getLocalPort());
    EXPECT_EQ(name.sin_addr.s_addr, htonl(0x7F000001));
    EXPECT_EQ(server->getLocalPort(), port);
}

TEST_F(SocketLoopback, ABoundPortCannotBeBoundTwice) {
    SocketStream second;
    // The fixture's listener still holds the port at this point. Creating the second socket
    // succeeds; the refusal comes from bind, as a result and not as an exception.
    EXPECT_NE(second.bind(InetAddress(port, 0x7F000001)), 0);
}

TEST_F(SocketLoopback, ShutdownEndsTheStreamForThePeer) {
    TestClient client;
    auto server = connect(client);
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->shutdown(Socket::shutdownBoth), 0);
    EXPECT_TRUE(client.waitForClose(enough));
}

// The system's reason for a refused bind: its words without the closing full stop, whole
// letters only whatever the room, and a number where the system has no words.
TEST(Socket, AnErrorIsDescribedInWholeLettersThatFitTheRoom) {
    int inUse = 1; // the system's number for a port in use, whichever system it is
    while (inUse < 20000 && !isAddressInUse(inUse)) {
        ++inUse;
    }
    ASSERT_LT(inUse, 20000);
    char text[256];
    describeSocketError(inUse, text, sizeof text);
    const std::string whole = text;
    ASSERT_FALSE(whole.empty());
    EXPECT_NE(whole.back(), '.');
    EXPECT_EQ(whole.find_first_of("\r\n"), std::string::npos);
    // The last room tried is one more than the text's length, which is the text plus its
    // terminator. Room 1 holds the terminator alone, so cut must then be empty.
    for (std::size_t room = 1; room < whole.size() + 2; ++room) {
        std::vector<char> small(room, 'x');
        describeSocketError(inUse, small.data(), room);
        const std::string cut = small.data();
        EXPECT_LT(cut.size(), room);
        EXPECT_EQ(whole.compare(0, cut.size(), cut), 0) << room;
        if (!cut.empty() && cut.size() < whole.size()) {
            // In UTF-8 a byte of the form 10xxxxxx continues a letter. If the first byte left out
            // is one, the cut went through a letter: "é" is C3 A9, and a cut between the two
            // leaves A9, where A9 & C0 is 80.
            EXPECT_NE(static_cast<unsigned char>(whole[cut.size()]) & 0xC0, 0x80) << room;
        }
    }
}
