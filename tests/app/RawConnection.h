#pragma once
#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZARN::EndToEnd {

// One client connection to 127.0.0.1 that the test reads at its own pace: for transfers that
// are to be in progress while the program does something else. Every receive is bounded by
// the timeout given at construction.
class RawConnection {
public:
    RawConnection(uint16_t port, unsigned timeoutMs);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isConnected() const { return peer != INVALID_SOCKET; }
    bool send(const std::string& data);
    // Reads until at least count bytes have come in all (the head included); false when the
    // connection ended or timed out first.
    bool receiveAtLeast(std::size_t count);
    // Reads until the server closes; false on a timeout. A reset also counts as closed.
    bool receiveUntilClosed();
    std::size_t getReceived() const { return received; }

private:
    SOCKET peer = INVALID_SOCKET;
    bool started = false;
    std::size_t received = 0;
};

} // namespace ZARN::EndToEnd
