/*
 * Connects to a server under test and exchanges bytes or whole HTTP answers with it over a
 * non-blocking socket. connect() and adopt() both drop the previous connection, zero the received
 * count and leave the outcome in result. Reads go through receiveSome(), which waits, keeps that
 * count and tells data, end, error and time-out apart; the other receiving methods loop on it. A
 * time limit applies to each wait, not to a whole call, so a slow but steady peer can keep a call
 * going longer.
 */
#include "support/TestClient.h"

#include "support/LocalNetwork.h"
#include "support/TestSocket.h"

#include <cstdlib>
#include <vector>

namespace ZARN::test {

namespace {

constexpr std::size_t chunkSize = 65536;

// A numeric IPv4 or IPv6 address with a port; length 0 when text is neither.
struct SocketAddress {
    sockaddr_storage storage = {};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// Both pointers look at the same storage, and the branch that parses the text sets family, port
// and length. Empty text is neither form and leaves length 0.
SocketAddress addressOf(const std::string& text, uint16_t port) {
    SocketAddress address;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
    if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        address.length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        address.length = sizeof *v6;
    }
    return address;
}

ConnectResult resultOf(int error) {
    return isRefused(error) ? ConnectResult::refused : ConnectResult::failed;
}

// Connects s to address within limit milliseconds; s is non-blocking from then on.
ConnectResult connectWithin(NativeSocket s, const SocketAddress& address, int limit) {
    if (!makeNonBlocking(s)) {
        return ConnectResult::failed;
    }
    if (::connect(s, address.get(), address.length) == 0) {
        return ConnectResult::connected;
    }
    int error = lastSocketError();
    if (!wouldBlock(error)) {
        return resultOf(error);
    }
    // The attempt goes on in the background; running out of time counts as failed, not as refused.
    if (waitWritable(s, limit) <= 0) {
        return ConnectResult::failed;
    }
    // Writable means the attempt is over, not that it succeeded; SO_ERROR holds how it ended.
    error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    return error == 0 ? ConnectResult::connected : resultOf(error);
}

bool setOption(NativeSocket s, int level, int name, int value) {
    return ::setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value) == 0;
}

} // namespace

TestClient::TestClient(uint16_t port, const ConnectOptions& options) {
    connect(port, options);
}

TestClient::~TestClient() {
    close();
}

// Takes over an already connected socket: from here on close() and the destructor close it.
void TestClient::adopt(NativeSocket connected) {
    close();
    received = 0;
    s = connected;
    result = makeNonBlocking(s) ? ConnectResult::connected : ConnectResult::failed;
}

ConnectResult TestClient::connect(uint16_t port, const ConnectOptions& options) {
    close();
    received = 0;
    startSockets();
    result = ConnectResult::failed;
    SocketAddress address = addressOf(options.address, port);
    if (address.length == 0) {
        return result;
    }
    s = ::socket(address.storage.ss_family, SOCK_STREAM, IPPROTO_TCP);
    if (s == invalidSocket) {
        return result;
    }
    setOption(s, IPPROTO_TCP, TCP_NODELAY, 1);
    // Set before connecting, because TCP agrees on the window scale during the handshake.
    if (options.receiveBuffer > 0) {
        setOption(s, SOL_SOCKET, SO_RCVBUF, options.receiveBuffer);
    }
    SocketAddress source = addressOf(options.source, 0);
    // A source that is given but cannot be parsed or bound fails the connect, rather than quietly
    // going out from another address.
    if (options.source.empty() ||
        (source.length != 0 && ::bind(s, source.get(), source.length) == 0)) {
        result = connectWithin(s, address, options.connectLimit);
    }
    if (result != ConnectResult::connected) {
        close();
    }
    return result;
}

// The probe's destructor closes the connection on return, so the server sees it open and end at
// once.
ConnectResult TestClient::tryConnect(uint16_t port, const ConnectOptions& options) {
    TestClient probe;
    return probe.connect(port, options);
}

uint16_t TestClient::getLocalPort() const {
    sockaddr_storage local = {};
    socklen_t length = sizeof local;
    if (s == invalidSocket || ::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return 0;
    }
    if (local.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&local)->sin6_port);
    }
    return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

bool TestClient::send(const std::string& bytes, int milliseconds) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        long n = sendSome(s, bytes.data() + done, bytes.size() - done);
        // 0 is taken as a full send buffer: wait for room, then retry from done. On false, part of
        // bytes may already have gone out.
        if (n < 0 || (n == 0 && waitWritable(s, milliseconds) <= 0)) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Fills the connection until the peer stops reading for the given time. Each turn starts again at
// the beginning of chunk, even after a partial send, and the total can pass limit by up to one
// byte less than a chunk: limit 100 with 64-byte chunks may send 128.
std::size_t TestClient::sendUntilBlocked(const std::string& chunk, std::size_t limit,
                                         int milliseconds) {
    std::size_t sent = 0;
    while (sent < limit && waitWritable(s, milliseconds) > 0) {
        long n = sendSome(s, chunk.data(), chunk.size());
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

// Returns the bytes read, 0 at the end of the stream, -1 on an error or without a socket, and -2
// on a time-out.
long TestClient::receiveSome(char* buffer, std::size_t size, int milliseconds) {
    int ready = s == invalidSocket ? -1 : waitReadable(s, milliseconds);
    if (ready <= 0) {
        return ready == 0 ? -2 : -1;
    }
    long n = static_cast<long>(::recv(s, buffer, static_cast<int>(size), 0));
    if (n > 0) {
        received += static_cast<std::size_t>(n);
    }
    return n < 0 ? -1 : n;
}

std::string TestClient::receive(std::size_t count, int milliseconds) {
    std::string some;
    std::vector<char> buffer(chunkSize);
    while (some.size() < count) {
        // Never asks for more than is still missing, so later bytes stay in the socket: 100000 is
        // read as at most 65536 and then the rest.
        std::size_t want = count - some.size() < chunkSize ? count - some.size() : chunkSize;
        long n = receiveSome(buffer.data(), want, milliseconds);
        if (n <= 0) {
            break;
        }
        some.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return some;
}

std::string TestClient::receiveAll(int milliseconds) {
    std::string all;
    std::vector<char> buffer(chunkSize);
    long n;
    while ((n = receiveSome(buffer.data(), chunkSize, milliseconds)) > 0) {
        all.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return all;
}

int64_t TestClient::drain(int milliseconds) {
    std::vector<char> buffer(chunkSize);
    int64_t total = 0;
    long n;
    while ((n = receiveSome(buffer.data(), chunkSize, milliseconds)) > 0) {
        total += n;
    }
    // A time-out alone gives -1; after an error the bytes counted so far are returned, as after a
    // normal end.
    return n == -2 ? -1 : total;
}

bool TestClient::closedByServer(int milliseconds) {
    char c;
    // Pending data makes this false, and the byte read for the check is lost to later reads.
    return receiveSome(&c, 1, milliseconds) == 0;
}

bool TestClient::exchange(const std::string& request, HttpResponse& response, int milliseconds) {
    if (!connected() || !send(request, milliseconds)) {
        return false;
    }
    std::string all;
    std::vector<char> buffer(chunkSize);
    long n;
    // The answer ends where the server closes, not at a Content-Length; a connection kept open
    // runs into the time-out.
    while ((n = receiveSome(buffer.data(), chunkSize, milliseconds)) > 0) {
        all.append(buffer.data(), static_cast<std::size_t>(n));
    }
    close();
    if (n < 0) {
        return false; // a time-out or a reset: the answer is not complete
    }
    response = splitResponse(all);
    return true;
}

bool TestClient::get(const std::string& path, HttpResponse& response, int milliseconds) {
    return exchange("GET " + path + " HTTP/1.0\r\n\r\n", response, milliseconds);
}

void TestClient::shutdownSending() {
    ::shutdown(s, 1); // SHUT_WR, SD_SEND
}

void TestClient::close() {
    if (s != invalidSocket) {
        closeSocket(s);
        s = invalidSocket;
    }
}

void TestClient::reset() {
    if (s != invalidSocket) {
        // A zero linger time turns the close into a reset that discards unsent data.
        linger abortive = {1, 0};
        ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive),
                     sizeof abortive);
    }
    close();
}

HttpResponse splitResponse(const std::string& received) {
    HttpResponse response;
    const std::size_t end = received.find("\r\n\r\n");
    // The head keeps the line end of its last line, and the blank line belongs to neither part. In
    // "HTTP/1.0 200 OK\r\n\r\nhi" the match is at 15: the head is the first 17 characters, the
    // body starts at 19. Without a blank line everything is head.
    response.head = end == std::string::npos ? received : received.substr(0, end + 2);
    response.body = end == std::string::npos ? std::string() : received.substr(end + 4);
    // "HTTP/1.0 200 OK": the number after the first blank.
    if (received.compare(0, 5, "HTTP/") == 0) {
        const std::size_t blank = received.find(' ');
        if (blank != std::string::npos) {
            // atoi stops at the first character that is no digit, so the reason phrase does not
            // matter.
            response.status = std::atoi(received.c_str() + blank + 1);
        }
    }
    return response;
}

} // namespace ZARN::test
