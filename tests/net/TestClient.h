#pragma once
#include "net/NativeTypes.h"

#include <cstdint>
#include <string>

namespace ZARN {

// The client end of a loopback connection, on the OS's own socket calls so that the classes
// under test are only ever on the server end. Every wait has a time-out.
class TestClient {
public:
    TestClient() = default;
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // Connects to 127.0.0.1:port, with small writes sent at once. A receiveBuffer above 0 is
    // set before connecting, so that the connection's window stays that small.
    bool connect(uint16_t port, int receiveBuffer = 0);
    // Sends all of bytes; false when the connection failed.
    bool send(const std::string& bytes);
    // The peer reads the end of the stream; the client can still receive.
    void shutdownSending();
    void close();
    // Closes with a reset instead of an orderly end (linger with a time of 0).
    void abort();

    // Receives until count bytes came, the peer closed or milliseconds passed.
    std::string receive(std::size_t count, int milliseconds);
    // Reads and drops everything until the peer closes; false on time-out.
    bool waitForClose(int milliseconds);
    uint16_t getLocalPort() const;

private:
    NativeSocket s = invalidSocket;
};

} // namespace ZARN
