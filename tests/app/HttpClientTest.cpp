/*
 * Tests the HTTP client against a real socket on the loopback address. The server's constructor
 * opens the listener and starts a thread that serves a single connection, while the test drives
 * the client on its own thread. The request head is read before the reply goes out, so once the
 * client has its answer, received is complete and can be compared. The cases cover the split of an
 * answer, a missing status line, a time limit and a refused connection.
 */
#include "HttpClient.h"

#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace ZARN::Driver;

namespace {

// A one-connection server on a thread of the test: reads one request head, answers reply (or
// nothing, when silent) and closes. received holds the head it read.
class OneShotServer {
public:
    explicit OneShotServer(std::string reply, bool silent = false)
        : reply(std::move(reply)), silent(silent) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listening = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        // The port stays 0, so bind lets the system pick a free one, which getsockname then reads
        // back. The thread starts last because it uses the listening socket.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int length = sizeof address;
        bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listening, 1);
        getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        worker = std::thread([this] { serve(); });
    }

    ~OneShotServer() {
        // Waits for the one connection to be served, so each test must connect at least once, or
        // accept would keep this join waiting.
        worker.join();
        closesocket(listening);
        WSACleanup();
    }

    uint16_t port = 0;
    std::string received;

private:
    void serve() {
        try {
            answerOne();
        } catch (...) {
            // An exception that left the thread's function would end the whole test program; here
            // it becomes a failure of the running test.
            ADD_FAILURE() << "the test server failed";
        }
    }

    void answerOne() {
        SOCKET peer = accept(listening, nullptr, nullptr);
        if (peer == INVALID_SOCKET) {
            return;
        }
        char chunk[1024];
        // A head may arrive in several pieces, so the search covers all that was gathered. A
        // client that closes without sending, as a mere connection attempt may, ends the loop with
        // received empty.
        while (received.find("\r\n\r\n") == std::string::npos) {
            const int count = recv(peer, chunk, sizeof chunk, 0);
            if (count <= 0) {
                break;
            }
            received.append(chunk, count);
        }
        if (silent) {
            // Holds the connection open past the client's time limit.
            Sleep(1500);
        } else {
            send(peer, reply.data(), static_cast<int>(reply.size()), 0);
        }
        closesocket(peer);
    }

    std::string reply;
    bool silent;
    SOCKET listening = INVALID_SOCKET;
    std::thread worker;
};

} // namespace

TEST(HttpClientTest, GetSendsARequestAndSplitsTheAnswer) {
    // The body holds a blank line of its own: only the first one separates, and head keeps the
    // line end of its last field.
    OneShotServer server("HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nmissing\r\n\r\nbody");
    HttpClient client(server.port);
    HttpResponse response;
    ASSERT_TRUE(client.get("/a/b.html", response));
    EXPECT_EQ(response.status, 404);
    EXPECT_EQ(response.head, "HTTP/1.0 404 Not Found\r\nServer: x\r\n");
    EXPECT_EQ(response.body, "missing\r\n\r\nbody");
    EXPECT_EQ(server.received, "GET /a/b.html HTTP/1.0\r\n\r\n");
}

TEST(HttpClientTest, AnAnswerWithoutStatusLineHasStatusZero) {
    OneShotServer server("garbage");
    HttpResponse response;
    ASSERT_TRUE(HttpClient(server.port).exchange("HEAD / HTTP/1.0\r\n\r\n", response));
    EXPECT_EQ(response.status, 0);
    EXPECT_EQ(response.head, "garbage");
    EXPECT_EQ(server.received, "HEAD / HTTP/1.0\r\n\r\n");
}

TEST(HttpClientTest, AServerThatNeverAnswersFailsWithinTheLimit) {
    OneShotServer server("", true);
    HttpResponse response;
    const DWORD begin = GetTickCount();
    EXPECT_FALSE(HttpClient(server.port, 300).get("/", response));
    // 1400 lies between the client's 300 ms limit and the 1500 ms the server stays silent, so
    // passing means that the client gave up by itself. The unsigned difference stays right when
    // the tick count wraps.
    EXPECT_LT(GetTickCount() - begin, 1400u);
}

TEST(HttpClientTest, NothingListeningIsRefused) {
    const uint16_t port = HttpClient::findFreePort();
    ASSERT_NE(port, 0);
    HttpClient client(port);
    EXPECT_EQ(client.tryConnect(), ConnectResult::refused);
    HttpResponse response;
    EXPECT_FALSE(client.get("/", response));

    OneShotServer server("HTTP/1.0 200 OK\r\n\r\n");
    EXPECT_EQ(HttpClient(server.port).tryConnect(), ConnectResult::connected);
}
