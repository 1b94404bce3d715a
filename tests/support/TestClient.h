#pragma once
#include "net/NativeTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace ZARN::test {

// How a connection attempt ended.
enum class ConnectResult { connected, refused, failed };

// Where a connection goes and how it is made: ConnectOptions().from("127.0.0.2").within(300).
struct ConnectOptions {
    std::string address = "127.0.0.1"; // the server's numeric IPv4 or IPv6 address
    std::string source;                // a numeric local address to connect from; empty: any
    int receiveBuffer = 0;             // SO_RCVBUF before the connect when above 0, so that
                                       // the connection's window stays that small
    int connectLimit = 10000;          // ms that the connect may take

    ConnectOptions& to(std::string server) {
        address = std::move(server);
        return *this;
    }
    ConnectOptions& from(std::string local) {
        source = std::move(local);
        return *this;
    }
    ConnectOptions& withReceiveBuffer(int bytes) {
        receiveBuffer = bytes;
        return *this;
    }
    ConnectOptions& within(int milliseconds) {
        connectLimit = milliseconds;
        return *this;
    }
};

// What one exchange brought back: every byte the server sent until it closed the connection.
struct HttpResponse {
    int status = 0;   // from the status line; 0 when there was none
    std::string head; // status line and headers, with their CR LF, up to the blank line
    std::string body;
};

// The client end of one TCP connection, on the OS's own socket calls, so that whatever is
// under test (a class of ours in this process, or a program in another) is only ever the
// server. Small writes go at once (TCP_NODELAY). Every wait has a limit in milliseconds: a
// receive gives up when that long passes without a byte, a connect when it passes at all.
// One thread uses a client at a time.
class TestClient {
public:
    // Not connected: connect() makes the connection.
    TestClient() = default;
    // Connects to port as options say; a connection that fails is no test failure of its own
    // (check connected() or connectResult()).
    explicit TestClient(uint16_t port, const ConnectOptions& options = {});
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // Takes over connected, one end of a connection made elsewhere (makeSocketPair), which
    // it closes in the end.
    void adopt(NativeSocket connected);
    // Closes a connection it holds and connects anew.
    ConnectResult connect(uint16_t port, const ConnectOptions& options = {});
    // Connects and closes at once: whether something listens on port, refuses or fails.
    static ConnectResult tryConnect(uint16_t port, const ConnectOptions& options = {});
    bool connected() const { return s != invalidSocket; }
    ConnectResult connectResult() const { return result; }
    // The client's own port; 0 when it has none.
    uint16_t getLocalPort() const;

    // Sends all of bytes; false when the connection failed or no byte could go for
    // milliseconds.
    bool send(const std::string& bytes, int milliseconds = 10000);
    // Sends copies of chunk until limit bytes went or no byte could go for milliseconds;
    // answers the bytes sent.
    std::size_t sendUntilBlocked(const std::string& chunk, std::size_t limit, int milliseconds);

    // Up to count bytes: fewer when the server closes or resets, or a wait passes.
    std::string receive(std::size_t count, int milliseconds = 10000);
    // Everything until the server closes (or resets), or a wait passes.
    std::string receiveAll(int milliseconds = 10000);
    // Counts and drops everything until the server closes; a reset ends it as well. -1 when
    // a wait passed first.
    int64_t drain(int milliseconds = 30000);
    // drain() that only tells whether the end came.
    bool waitForClose(int milliseconds) { return drain(milliseconds) >= 0; }
    // Whether the next thing within milliseconds is the server's orderly close: not a byte,
    // not a reset.
    bool closedByServer(int milliseconds);
    // Every byte that came over this connection, by any of the calls above.
    std::size_t bytesReceived() const { return received; }

    // Sends request (as given, CR LFs and all), reads until the server closes and splits what
    // came into response; false when it is not connected, a send failed, a wait passed or the
    // connection was reset.
    bool exchange(const std::string& request, HttpResponse& response, int milliseconds = 10000);
    // exchange() of "GET path HTTP/1.0" with an empty header block.
    bool get(const std::string& path, HttpResponse& response, int milliseconds = 10000);

    // The peer reads the end of the stream; the client can still receive.
    void shutdownSending();
    void close();
    // Closes with a reset (SO_LINGER with a time of 0) instead of the orderly end.
    void reset();

private:
    // One recv after a wait: a count, 0 when the server closed, -1 on failure (a reset), -2
    // when milliseconds passed.
    long receiveSome(char* buffer, std::size_t size, int milliseconds);

    NativeSocket s = invalidSocket;
    ConnectResult result = ConnectResult::failed;
    std::size_t received = 0;
};

// HTTP's split of what a server sent: the head up to its blank line, the body after it and the
// status from a status line ("HTTP/1.0 200 OK").
HttpResponse splitResponse(const std::string& received);

} // namespace ZARN::test
