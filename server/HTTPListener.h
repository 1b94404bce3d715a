#pragma once
#include "net/SocketStream.h"
#include "server/ServerContext.h"
#include "system/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ZARN {

class AcceptCrew;

// Listens on the owner's port on every local IPv4 address. Connections are taken by a crew of
// threads that accept and serve by turns: one waits on the listening socket, the others wait
// for their turn; the one that takes a connection hands the waiting to the next (or makes a
// new thread when none is free) and serves the connection itself, with a self-deleting
// HTTPCommunicator, as long as its client address holds fewer than its share of the handlers
// and fewer than the limit of handlers are alive. The listener's own thread only sees the crew
// off: the owner starts it, stops it, waits for it and then deletes it; connections already
// being served live on, and their threads end after them.
class HTTPListener : public Thread {
public:
    // Room for a flood of connections from one client while they wait to be taken (and, past
    // its share, closed): with the queue full, another client's connection attempt is dropped
    // and costs it a second before it tries again.
    static constexpr int backlog = 1024;
    // Logs "Bind failed.\r\n" or "Listen failed.\r\n" when the port cannot be used; throws
    // InvalidSocketException when no socket can be made at all.
    explicit HTTPListener(ServerContext& owner);
    ~HTTPListener() override;

    // Sets the crew to work and returns once it has been stopped (or the listening socket broke,
    // after logging "Accept failed\r\n") and no thread of the crew waits on the socket any more.
    void run() override;
    // May be called from any thread, also before run; the crew's waiting threads end at once.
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
    // Returns on stop or when listening is over for good.
    void serve();

    std::shared_ptr<ContextLink> owner;
    SocketStream* stream = nullptr;
    std::shared_ptr<AcceptCrew> crew; // while listening
    std::atomic<int> ended{0};
    std::atomic<int> stopRequested{0};
    int setupError = 0;
    int maxHandlers;
    int maxHandlersPerAddress;
};

} // namespace ZARN
