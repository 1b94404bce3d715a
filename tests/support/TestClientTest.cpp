/*
 * Checks TestClient against a real TCP server in the same process. Each test builds a
 * OneShotServer, whose constructor is already listening when it returns, so a client can connect
 * to port at once. The server's thread takes one connection, gathers the request head in received,
 * replies and closes; that close is what ends the client's exchange. The tests read received
 * without a lock, and only after an exchange has seen the close.
 */
#include "support/TestClient.h"

#include "support/LocalNetwork.h"

#include "net/InetAddress.h"
#include "net/SocketStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

// A one-connection server on a thread of the test: reads one request head, answers reply (or
// nothing, when silent) and closes. received holds the head it read.
class OneShotServer {
public:
    explicit OneShotServer(std::string reply, bool silent = false)
        : reply(std::move(reply)), silent(silent) {
        startSockets(); // before the first socket
        listening = std::make_unique<SocketStream>();
        // Port 0 lets the system choose, so the number can only be asked for after the bind;
        // 0x7F000001 is 127.0.0.1.
        listening->bind(InetAddress(0, 0x7F000001));
        listening->listen(1);
        port = listening->getLocalPort();
        // Started last, because serve() uses listening as soon as it runs.
        worker = std::thread([this] { serve(); });
    }

    ~OneShotServer() { worker.join(); }
    OneShotServer(const OneShotServer&) = delete;
    OneShotServer& operator=(const OneShotServer&) = delete;

    uint16_t port = 0;
    std::string received;

private:
    void serve() {
        // An exception leaving the thread function would end the whole process through
        // std::terminate.
        try {
            answerOne();
        } catch (...) {
            ADD_FAILURE() << "the test server failed";
        }
    }

    void answerOne() {
        // The limit lets a test whose client never connects still get past the join in the
        // destructor.
        if (!listening->waitReadable(listening->getSocket(), 10000 * 1000LL)) {
            return;
        }
        InetAddress peer;
        std::unique_ptr<SocketStream> connection(listening->accept(peer));
        char line[1024];
        // The lines keep their CR LF, so the blank line completes the "\r\n\r\n" searched for; a
        // client that closes early ends the loop too.
        while (received.find("\r\n\r\n") == std::string::npos &&
               connection->readLine(line, sizeof line, 10000) > 0) {
            received += line;
        }
        if (silent) {
            // Holds the connection open past the client's time limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        } else {
            connection->send(reply.data(), static_cast<int>(reply.size()), 0, 10);
        }
    }

    std::string reply;
    bool silent;
    std::unique_ptr<SocketStream> listening;
    std::thread worker;
};

} // namespace

TEST(TestClientExchange, GetSendsARequestAndSplitsTheAnswer) {
    // The body holds a blank line of its own, so only a split at the first one passes.
    OneShotServer server("HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nmissing\r\n\r\nbody");
    TestClient client(server.port);
    HttpResponse response;
    ASSERT_TRUE(client.get("/a/b.html", response));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.head, "HTTP/1.0 404 Not Found\r\nServer: x\r\n");
    EXPECT_EQ(response.body, "missing\r\n\r\nbody");
    EXPECT_EQ(server.received, "GET /a/b.html HTTP/1.0\r\n\r\n");
}

TEST(TestClientExchange, AnAnswerWithoutStatusLineHasStatusZero) {
    OneShotServer server("garbage");
    HttpResponse response;
    ASSERT_TRUE(TestClient(server.port).exchange("HEAD / HTTP/1.0\r\n\r\n", response));
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.head, "garbage");
    EXPECT_EQ(server.received, "HEAD / HTTP/1.0\r\n\r\n");
}

TEST(TestClientExchange, AServerThatNeverAnswersFailsWithinTheLimit) {
    OneShotServer server("", true);
    HttpResponse response;
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(TestClient(server.port, ConnectOptions().within(300)).get("/", response, 300));
    // 1400 ms lies below the server's 1500 ms of silence: the client must have given up by itself.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(1400));
}

TEST(TestClientExchange, NothingListeningIsRefused) {
    const uint16_t port = freePort();
    ASSERT_NE(port, 0);
    EXPECT_EQ(TestClient::tryConnect(port), ConnectResult::refused);
    HttpResponse response;
    EXPECT_FALSE(TestClient(port).get("/", response));

    OneShotServer server("HTTP/1.0 200 OK\r\n\r\n");
    // This connection is also the one that the server's thread waits for, so the join comes
    // quickly.
    EXPECT_EQ(TestClient::tryConnect(server.port), ConnectResult::connected);
}
