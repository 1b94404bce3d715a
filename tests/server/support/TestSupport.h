#pragma once
// What the server tests need of the operating system: a raw loopback client, a scratch
// folder and files with chosen sizes and times.
#include <cstdint>
#include <string>
#include <vector>

namespace ZARN::test {

// A blocking TCP client on 127.0.0.1 whose every receive gives up after a time-out.
class TestClient {
public:
    // Connects or fails the calling test (check connected()); from source (an IPv4 address in
    // host order, such as 127.0.0.2) when it is not 0.
    explicit TestClient(uint16_t port, uint32_t source = 0);
    // Connects to server instead, a numeric IPv4 or IPv6 address ("192.0.2.2", "::1"); a
    // refused connection is not a test failure (check connected()).
    TestClient(uint16_t port, const std::string& server);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const;
    bool sendAll(const std::string& bytes);
    // Everything until the server closes, or until timeoutMilliseconds pass without a byte.
    std::string receiveAll(int timeoutMilliseconds = 10000);
    // Up to count bytes (fewer when the server closes or the time-out passes).
    std::string receive(std::size_t count, int timeoutMilliseconds = 10000);
    // Counts and drops everything until the server closes; -1 on a time-out.
    int64_t drainAll(int timeoutMilliseconds = 30000);
    // Whether the server closed the connection within the time-out (no byte came).
    bool closedByServer(int timeoutMilliseconds);
    // Sends copies of chunk until limit bytes went or no byte could go for
    // timeoutMilliseconds; answers the bytes sent.
    std::size_t sendUntilBlocked(const std::string& chunk, std::size_t limit,
                                 int timeoutMilliseconds);
    void shutdownSending();
    void close();
    // Closes with a reset (SO_LINGER 0) instead of the orderly end.
    void reset();

private:
    intptr_t socket;
};

// The per-OS socket calls of the client. receiveSome waits at most timeoutMilliseconds and
// answers a count, 0 when the server closed, -1 on failure, -2 on a time-out.
long sendSome(intptr_t socket, const char* data, std::size_t size);
long receiveSome(intptr_t socket, char* buffer, std::size_t size, int timeoutMilliseconds);
// Waits at most timeoutMilliseconds for room, then sends what fits: a count, -1 on failure,
// -2 on a time-out.
long sendSomeWithin(intptr_t socket, const char* data, std::size_t size, int timeoutMilliseconds);

// Whether the system can bind a socket to ::1.
bool hasIPv6Loopback();
// The IPv4 addresses of this machine that are not loopback ones (as text), of the interfaces
// that are up; empty when it has none.
std::vector<std::string> ownNetworkAddresses();

// A port that was free a moment ago.
uint16_t freePort();
void startSockets();

// A fresh folder below the system's temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    // The folder's path as the server takes it (native separators, no trailing one).
    const std::string& path() const { return root; }
    // Writes a file below the folder; relative uses '/' and is UTF-8 (by its Unicode name on
    // Windows).
    void write(const std::string& relative, const std::string& contents) const;
    // A file of size bytes that takes no room where the file system allows (sparse).
    bool writeSparse(const std::string& relative, uint64_t size) const;
    // Sets the last-write time of a file or folder, in seconds since 1970 (UTC).
    void setModified(const std::string& relative, int64_t unixSeconds) const;
    void makeFolder(const std::string& relative) const;
    // Gives a file or folder FILE_ATTRIBUTE_HIDDEN on Windows; nothing on Linux, where the
    // names that start with a dot are the hidden ones.
    void hide(const std::string& relative) const;

private:
    std::string native(const std::string& relative) const;
    std::wstring wide(const std::string& relative) const; // Windows only
    std::string root;
};

} // namespace ZARN::test
