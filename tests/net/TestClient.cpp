/*
 * Drives a plain blocking TCP socket as the far end of a server under test. A connect replaces
 * whatever connection the object held, and the destructor closes the last one. The reading methods
 * fix a deadline once and wait for readability before each recv, so that a silent peer ends in a
 * time-out instead of a hang. What differs between systems, such as closing, send flags and
 * waiting, is left to the helpers of NetTestPlatform.h.
 */
#include "TestClient.h"

#include "NetTestPlatform.h"

#include <chrono>
#include <cstring>

namespace ZARN {

namespace {

using Clock = std::chrono::steady_clock;

// Rounded down to whole milliseconds and held at 0 once the deadline has passed: a negative time
// would make poll wait without limit.
int millisecondsUntil(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

TestClient::~TestClient() {
    close();
}

// After a failed connect the socket stays held until the next connect, a close or the destructor.
bool TestClient::connect(uint16_t port, int receiveBuffer) {
    close();
    s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == invalidSocket) {
        return false;
    }
    int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    if (receiveBuffer > 0) {
        ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                     sizeof receiveBuffer);
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A connect to a listening loopback port completes at once; nothing to time out.
    return ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

bool TestClient::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The system may take fewer bytes than offered. If it takes 4 of 10, the next turn starts
        // at offset 4 and offers 6.
        int sent = static_cast<int>(
            ::send(s, bytes.data() + done, static_cast<int>(bytes.size() - done), testSendFlags()));
        if (sent <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

void TestClient::shutdownSending() {
    ::shutdown(s, 1);
} // SHUT_WR, SD_SEND

void TestClient::close() {
    if (s != invalidSocket) {
        closeTestSocket(s);
        s = invalidSocket;
    }
}

void TestClient::abort() {
    linger reset = {1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
    // The linger option has to be set before this close, which is the call that acts on it.
    close();
}

std::string TestClient::receive(std::size_t count, int milliseconds) {
    std::string result;
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    char buffer[16384];
    while (result.size() < count) {
        if (waitTestSocketReadable(s, millisecondsUntil(deadline)) <= 0) {
            break;
        }
        // Asking for no more than is missing leaves later bytes in the socket for the next call.
        // With a count of 20000, the first recv asks for 16384 bytes, and if it gets them the
        // second asks for 3616.
        std::size_t want =
            count - result.size() < sizeof buffer ? count - result.size() : sizeof buffer;
        int got = static_cast<int>(::recv(s, buffer, static_cast<int>(want), 0));
        if (got <= 0) {
            break;
        }
        result.append(buffer, static_cast<std::size_t>(got));
    }
    return result;
}

bool TestClient::waitForClose(int milliseconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    char buffer[16384];
    for (;;) {
        if (waitTestSocketReadable(s, millisecondsUntil(deadline)) <= 0) {
            return false;
        }
        // A reset counts as a close too: recv gives 0 for an orderly end and a negative result for
        // an error.
        if (::recv(s, buffer, sizeof buffer, 0) <= 0) {
            return true;
        }
    }
}

uint16_t TestClient::getLocalPort() const {
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    socklen_t length = sizeof local;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

} // namespace ZARN
