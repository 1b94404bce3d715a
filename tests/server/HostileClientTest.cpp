// Clients that leave early, reset, trickle, upload, half-close or hoard connections: the server
// stays up, serves everyone else, and its log stays one record a line.
#include "ServerFixture.h"

#include "net/SocketLibrary.h"
#include "server/WaitingRoom.h"
#include "system/Clock.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace ZARN;
using namespace ZARN::test;

namespace {

const std::string sep = std::string(1, '\\');
// Another client on this machine.
const ConnectOptions fromOtherAddress = ConnectOptions().from("127.0.0.2");

bool waitForLogText(TestContext& context, const std::string& expected, int milliseconds) {
    uint64_t deadline = monotonicMilliseconds() + static_cast<uint64_t>(milliseconds);
    for (std::size_t seen = 0; monotonicMilliseconds() < deadline; ++seen) {
        if (!context.waitForLog(seen + 1, static_cast<int>(deadline - monotonicMilliseconds()))) {
            return false;
        }
        if (context.log()[seen] == expected) {
            return true;
        }
    }
    return false;
}

} // namespace

// A peer that has gone must never end the process (a signal on a broken pipe) nor the listener
// (a connection reset before it was taken).
TEST_F(ServerFixture, ClientsThatHangUpAtOnceOrResetLeaveTheServerServing) {
    ASSERT_TRUE(folder.writeSparse("big.bin", 8u << 20));
    folder.write("a.txt", "alpha\n");
    startServer();
    for (int round = 0; round < 30; ++round) {
        TestClient client(port);
        ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
        if (round % 2 == 0) {
            client.reset();
        }
    }
    EXPECT_EQ(bodyOf(exchange("GET /a.txt HTTP/1.0\r\n\r\n")), "alpha\n");
    EXPECT_FALSE(listener->hasEnded());
    EXPECT_EQ(context->listenerEndings(), 0);
}

TEST_F(ServerFixture, AHalfCloseAfterTheRequestStillGetsTheWholeFile) {
    const uint64_t size = 5u << 20;
    ASSERT_TRUE(folder.writeSparse("five.bin", size));
    startServer();
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /five.bin HTTP/1.0\r\n\r\n"));
    client.shutdownSending();
    std::string first = client.receive(4096);
    int64_t rest = client.drain();
    ASSERT_GE(rest, 0);
    EXPECT_EQ(first.size() + static_cast<uint64_t>(rest) - (first.find("\r\n\r\n") + 4), size);
    EXPECT_TRUE(waitForLogText(
        *context, "    Transfer completed " + folder.path() + sep + "five.bin  5242880 bytes\r\n",
        10000));
}

// Bytes from the client are no progress of the answer: a trickle cannot hold the transfer.
TEST_F(ServerFixture, ATrickleFromAClientThatNeverReadsDoesNotHoldTheTransfer) {
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    ServerLimits limits;
    limits.stallSeconds = 1;
    startServer(limits);
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int i = 0; i < 40 && !done; ++i) {
            client.sendUntilBlocked("x", 1, 100);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    EXPECT_TRUE(waitForLogText(
        *context, "    Transfer aborted " + folder.path() + sep + "big.bin\r\n", 3500));
    done = true;
    trickle.join();
}

// What a client sends during a transfer is read up to a bound and then left unread, so that an
// upload cannot keep a handler reading forever.
TEST_F(ServerFixture, AnUploadDuringATransferIsReadOnlyUpToABound) {
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer();
    TestClient client(port);
    ASSERT_TRUE(client.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    const std::string chunk(65536, 'u');
    std::size_t taken = client.sendUntilBlocked(chunk, 256u << 20, 1000);
    // The socket buffers of both ends hold a few MiB at most; a server that kept reading
    // would take all of it.
    EXPECT_LT(taken, 32u << 20);
}

TEST_F(ServerFixture, OneAddressCannotHoldMoreThanItsShareOfTheHandlers) {
    folder.write("a.txt", "alpha\n");
    ServerLimits limits;
    limits.maxHandlers = 6; // so that three are half of them: the share holds from then on
    limits.maxHandlersPerAddress = 3;
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer(limits);
    std::vector<std::unique_ptr<TestClient>> idle; // waiting for a head: no share of handlers
    for (int i = 0; i < 4; ++i) {
        idle.push_back(std::make_unique<TestClient>(port, fromOtherAddress));
    }
    ASSERT_TRUE(waitForWaiting(*listener, 4, 2000));
    std::vector<std::unique_ptr<TestClient>> busy;
    for (int i = 0; i < 3; ++i) {
        busy.push_back(holdATransfer(port, fromOtherAddress));
    }
    ASSERT_TRUE(waitForHandlers(*context->getLink(), 3, 2000));
    EXPECT_EQ(context->getLink()->handlersFrom("127.0.0.2"), 3);
    TestClient beyond(port, fromOtherAddress);
    ASSERT_TRUE(beyond.send("GET /a.txt HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(beyond.receive(1, 300), "") << "beyond its share it waits";

    uint64_t start = monotonicMilliseconds();
    EXPECT_EQ(bodyOf(exchange("GET /a.txt HTTP/1.0\r\n\r\n")), "alpha\n") << "others are served";
    EXPECT_LT(monotonicMilliseconds() - start, 1000u);

    busy[0].reset();
    EXPECT_EQ(bodyOf(beyond.receiveAll()), "alpha\n") << "a freed share is used, never closed";
    ASSERT_TRUE(idle[0]->send("GET /a.txt HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(bodyOf(idle[0]->receiveAll()), "alpha\n");
}

// A full listener makes room by closing the longest waiting connection of the client that holds
// the most: a flood from one address cannot keep out a client that sends its request.
TEST_F(ServerFixture, AFullListenerClosesTheLongestWaitingConnectionOfTheBusiestClient) {
    folder.write("a.txt", "alpha\n");
    ServerLimits limits;
    limits.maxWaitingConnections = 6;
    startServer(limits);
    std::vector<std::unique_ptr<TestClient>> waiting;
    const char* const from[] = {"127.0.0.2", "127.0.0.2", "127.0.0.3",
                                "127.0.0.2", "127.0.0.2", "127.0.0.3"};
    for (const char* address : from) {
        waiting.push_back(std::make_unique<TestClient>(port, ConnectOptions().from(address)));
        // One at a time, so that the order of their accepts is the order here.
        ASSERT_TRUE(waitForWaiting(*listener, static_cast<int>(waiting.size()), 2000))
            << "connection " << waiting.size() << " waits " << listener->waitingConnections();
    }
    TestClient late(port, ConnectOptions().from("127.0.0.4"));
    EXPECT_TRUE(waiting[0]->closedByServer(2000)) << "the oldest of 127.0.0.2 goes";
    EXPECT_TRUE(waitForWaiting(*listener, 6, 2000));

    TestClient fresh(port);
    ASSERT_TRUE(fresh.send("GET /a.txt HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(bodyOf(fresh.receiveAll()), "alpha\n") << "a complete head is never refused";
    EXPECT_TRUE(waiting[1]->closedByServer(2000)) << "the next oldest of 127.0.0.2 goes";
    for (std::size_t i : {2u, 3u, 4u, 5u}) {
        ASSERT_TRUE(waiting[i]->send("GET /a.txt HTTP/1.0\r\n\r\n"));
        EXPECT_EQ(bodyOf(waiting[i]->receiveAll()), "alpha\n") << "connection " << i;
    }
    ASSERT_TRUE(late.send("GET /a.txt HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(bodyOf(late.receiveAll()), "alpha\n");
}

// A download manager or a benchmark may open many connections at once: the share does not
// keep them from handlers that nobody else needs.
namespace {

// A non-blocking listening socket on a loopback port, for a waiting room of the test's own.
class LoopbackRoom : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(listener.bind(InetAddress(0, 0x7F000001)), 0);
        ASSERT_EQ(listener.listen(8), 0);
        listener.setNonBlocking(true);
    }

    SocketLibrary sockets; // no listener here starts it
    TestContext context{0, "."};
    SocketStream listener;
    SocketStream* listening[1] = {&listener};
};

} // namespace

// A newcomer that fills the room closes the connection that waited longest, even one whose
// own report came in the same wait: that report is taken before, never after it is gone.
TEST_F(LoopbackRoom, ANewcomerClosesAConnectionWhoseReportCameInTheSameWait) {
    const uint16_t port = listener.getLocalPort();
    WaitingRoom room(listening, 1, 2, context.getLink());
    std::vector<Arrival> ready;
    auto waitUntilWaiting = [&](int count) {
        for (int i = 0; i < 20 && room.waitingCount() < count; ++i) {
            room.wait(ready, 0);
        }
        return room.waitingCount() == count;
    };
    TestClient oldest(port);
    ASSERT_TRUE(waitUntilWaiting(1));
    TestClient second(port);
    ASSERT_TRUE(waitUntilWaiting(2));
    // The newcomer first, then bytes from the oldest: both are there at the next wait.
    TestClient newcomer(port);
    ASSERT_TRUE(oldest.send("GET / HTTP/1.0\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    room.wait(ready, 0);
    EXPECT_EQ(room.waitingCount(), 2);
    EXPECT_TRUE(ready.empty());
    EXPECT_TRUE(oldest.closedByServer(2000)) << "the oldest made room";
    EXPECT_EQ(second.receive(1, 100), "") << "the second still waits";
    room.releaseAll(ready);
    EXPECT_EQ(ready.size(), 2u);
}

// Requests that came whole while the server was busy are all taken by one wait: a crew of
// helpers answers them side by side, and a lone thread answers them without a wait between.
TEST_F(LoopbackRoom, OneWaitTakesEveryRequestThatCameWhole) {
    WaitingRoom room(listening, 1, 8, context.getLink());
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(std::make_unique<TestClient>(listener.getLocalPort()));
        ASSERT_TRUE(clients.back()->send("GET / HTTP/1.0\r\n\r\n"));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // all three wait to be accepted
    std::vector<Arrival> ready;
    room.wait(ready, 0);
    EXPECT_EQ(ready.size(), 3u);
    EXPECT_EQ(room.waitingCount(), 0);
}

TEST_F(ServerFixture, OneAddressMayGoBeyondItsShareUntilHalfTheHandlersAreBusy) {
    ServerLimits limits;
    limits.maxHandlers = 8;
    limits.maxHandlersPerAddress = 2;
    folder.write("a.txt", "alpha\n");
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer(limits);
    std::vector<std::unique_ptr<TestClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(holdATransfer(port, fromOtherAddress));
        ASSERT_TRUE(waitForHandlers(*context->getLink(), i + 1, 2000)) << "connection " << i + 1;
    }
    TestClient beyond(port, fromOtherAddress);
    ASSERT_TRUE(beyond.send("GET /a.txt HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(beyond.receive(1, 300), "") << "half are busy now: it waits";
    EXPECT_EQ(context->getLink()->handlersFrom("127.0.0.2"), 4);
    EXPECT_EQ(bodyOf(exchange("GET /a.txt HTTP/1.0\r\n\r\n")), "alpha\n") << "others are served";
    held[0].reset();
    EXPECT_EQ(bodyOf(beyond.receiveAll()), "alpha\n") << "served once below the share";
}

TEST_F(ServerFixture, AbortingTheHandlersEndsTheirTransfersAtOnce) {
    ASSERT_TRUE(folder.writeSparse("big.bin", 64u << 20));
    startServer();
    TestClient reader(port);
    ASSERT_TRUE(reader.send("GET /big.bin HTTP/1.0\r\n\r\n"));
    ASSERT_EQ(reader.receive(4096).size(), 4096u); // the transfer runs, then stalls
    stopServer();
    uint64_t start = monotonicMilliseconds();
    context->getLink()->abortHandlers();
    EXPECT_TRUE(context->getLink()->waitForHandlersBelow(1, 2000));
    EXPECT_LT(monotonicMilliseconds() - start, 2000u);
    EXPECT_TRUE(waitForLogText(
        *context, "    Transfer aborted " + folder.path() + sep + "big.bin\r\n", 1000));
}
