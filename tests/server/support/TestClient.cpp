/*
 * Moves raw bytes over a test client's socket and probes the loopback for IPv6 and for a free
 * port. The loops rest on sendSome, receiveSome and sendSomeWithin, and differ in how they treat a
 * close, a failure and a time-out. Received bytes are consumed, so a later call goes on where the
 * one before stopped.
 */
#include "support/TestSupport.h"

#include "core/Exception.h"
#include "net/InetAddress.h"
#include "net/SocketStream.h"

#include <memory>

namespace ZARN::test {

// A send may take only part of the bytes, so each round goes on from sent. On false, a first part
// may already have gone out.
bool TestClient::sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        long n = sendSome(socket, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The time-out starts afresh for each piece. A close, a failure and a time-out all just end the
// text, so the caller cannot tell them apart.
std::string TestClient::receiveAll(int timeoutMilliseconds) {
    std::string all;
    char buffer[65536];
    long n;
    while ((n = receiveSome(socket, buffer, sizeof buffer, timeoutMilliseconds)) > 0) {
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

std::string TestClient::receive(std::size_t count, int timeoutMilliseconds) {
    std::string some;
    char buffer[65536];
    while (some.size() < count) {
        // Never asks for more than is still missing, so later bytes stay for the next call: for a
        // count of 70000, at most 65536 and then the rest.
        std::size_t want =
            count - some.size() < sizeof buffer ? count - some.size() : sizeof buffer;
        long n = receiveSome(socket, buffer, want, timeoutMilliseconds);
        if (n <= 0) {
            break;
        }
        some.append(buffer, static_cast<std::size_t>(n));
    }
    return some;
}

int64_t TestClient::drainAll(int timeoutMilliseconds) {
    constexpr std::size_t size = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[size]);
    int64_t total = 0;
    for (;;) {
        long n = receiveSome(socket, buffer.get(), size, timeoutMilliseconds);
        // Only a time-out gives -1. A failed connection ends the count as a close does, with the
        // total so far.
        if (n == -2) {
            return -1;
        }
        if (n <= 0) {
            return total;
        }
        total += n;
    }
}

std::size_t TestClient::sendUntilBlocked(const std::string& chunk, std::size_t limit,
                                         int timeoutMilliseconds) {
    std::size_t sent = 0;
    // The limit is checked between sends, so the total can pass it: with a limit of 100000 and
    // whole chunks of 65536 going out, 131072 is returned.
    while (sent < limit) {
        long n = sendSomeWithin(socket, chunk.data(), chunk.size(), timeoutMilliseconds);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

bool TestClient::closedByServer(int timeoutMilliseconds) {
    char c;
    // A byte that does arrive is consumed and gives false, as do a failure and a time-out.
    return receiveSome(socket, &c, 1, timeoutMilliseconds) == 0;
}

bool hasIPv6Loopback() {
    startSockets();
    try {
        SocketStream probe(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
        return probe.bind(InetAddress::loopbackIPv6(0)) == 0;
    } catch (const InvalidSocketException&) {
        return false;
    }
}

uint16_t freePort() {
    startSockets();
    SocketStream probe;
    InetAddress loopback(0, 0x7F000001);
    probe.bind(loopback);
    return probe.getLocalPort();
}

} // namespace ZARN::test
