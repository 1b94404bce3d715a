#pragma once
#include "net/SocketStream.h"
#include "server/ServerContext.h"
#include "system/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ZARN {

// The accepting thread: listens on the owner's port on every local IPv4 address and hands each
// connection to a new, self-deleting HTTPCommunicator, as long as its client address holds
// fewer than its share of the handlers. The owner starts it, stops it, waits for
// its thread and then deletes it; handlers already running live on.
class HTTPListener : public Thread {
public:
    // Room for a flood of connections from one client while they wait to be taken (and, past
    // its share, closed): with the queue full, another client's connection attempt is dropped
    // and costs it a second before it tries again.
    static constexpr int backlog = 1024;
    // How long a wait in the accept loop may last; a stop is noticed within it.
    static constexpr long stopLatencyMicroseconds = 50000;

    // Logs "Bind failed.\r\n" or "Listen failed.\r\n" when the port cannot be used; throws
    // InvalidSocketException when no socket can be made at all.
    explicit HTTPListener(ServerContext& owner);
    ~HTTPListener() override;

    void run() override;
    // May be called from any thread.
    void stop();

    // The listening stream, or null after logging why not.
    SocketStream* createServerSocket(uint16_t port);
    // The system's error code of a failed bind or listen, 0 otherwise.
    int getSetupError() const { return setupError; }
    bool isListening() const { return stream != nullptr; }
    // Whether run() has returned: after stop(), or on its own when the port could not be used
    // or the listening socket broke (the owner's listenerEnded() said so).
    bool hasEnded() const { return ended != 0; }
    // The port the listening socket is bound to (the one the system chose for port 0); 0 when
    // not listening.
    uint16_t getLocalPort() const;

private:
    // The accept loop; returns on stop or when listening is over for good.
    void serve();
    void acceptOne(SocketStream& listening);

    std::shared_ptr<ContextLink> owner;
    SocketStream* stream = nullptr;
    std::atomic<int> running{0};
    std::atomic<int> ended{0};
    std::atomic<int> stopRequested{0};
    int setupError = 0;
    int maxHandlers;
    int maxHandlersPerAddress;
};

} // namespace ZARN
