#pragma once
#include "net/SocketStream.h"
#include "server/ServerContext.h"
#include "system/Thread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace ZARN {

class AcceptCrew;

// Listens on the owner's port: on every local address, IPv4 and IPv6, or on the loopback
// addresses only (127.0.0.1 and ::1) when the owner says localOnly. Everywhere it takes one
// dual-stack IPv6 socket where prefersDualStack and the system has one and can bind it, else an
// IPv4 socket and an IPv6-only one (or the IPv4 socket alone on a system without IPv6); for the
// loopback addresses it takes an IPv4 and an IPv6 socket (the IPv4 one alone without IPv6). Its
// AcceptCrew takes the connections and answers them. The listener's own thread only sees the crew
// off: the owner starts it, stops it, waits for it and then destroys it; connections already taken
// are still answered, and their threads end after them.
class HTTPListener : public Thread {
public:
    // Room for a burst of connections while they wait to be accepted: with the queue full,
    // another client's connection attempt is dropped and costs it a second before it tries again.
    static constexpr int backlog = 1024;
    // The most listening sockets a listener holds.
    static constexpr int maxSockets = 2;
    // Whether every address is listened on with one dual-stack socket rather than an IPv4 and
    // an IPv6-only one; per system (server/<os>/ListeningPolicy.cpp).
    static const bool prefersDualStack;
    // Logs "Bind failed.\r\n" or "Listen failed.\r\n" when the port cannot be used (on any of
    // the addresses it is to listen on, but the IPv6 ones on a system that has no IPv6); throws
    // InvalidSocketException when no IPv4 socket can be made at all.
    explicit HTTPListener(ServerContext& owner);
    ~HTTPListener() override;

    // Sets the crew to work and returns once it has been stopped (or the listening socket broke,
    // after logging "Accept failed\r\n") and no thread of the crew waits on the socket any more.
    void run() override;
    // May be called from any thread, also before run; the crew's waiting threads end at once.
    void stop();

    // The system's error code of a failed bind or listen, 0 otherwise.
    int getSetupError() const { return setupError; }
    bool isListening() const { return !streams.empty(); }
    // How many sockets listen (0 to maxSockets), and whether one of them takes IPv6.
    int getSocketCount() const { return static_cast<int>(streams.size()); }
    bool listensOnIPv6() const;
    // Whether run() has returned: after stop(), or on its own when the port could not be used
    // or the listening socket broke (the owner's listenerEnded() said so).
    bool hasEnded() const { return ended != 0; }
    // The port the listening socket is bound to (the one the system chose for port 0); 0 when
    // not listening.
    uint16_t getLocalPort() const;
    // How many connections taken wait for their request head, without a handler; from any
    // thread.
    int waitingConnections() const;

private:
    // How a listening socket takes its family's connections.
    enum class Stack { ipv4, ipv6Only, dualStack };
    // The outcome of making one listening socket.
    struct Opened {
        std::unique_ptr<SocketStream> stream; // null on failure
        // "Bind failed.\r\n", "Listen failed.\r\n", or null when the system has no such socket.
        const char* failure = nullptr;
        int error = 0; // the system's code of the failure
    };

    // Opens the listening sockets for port into streams; false after logging why not
    // (setupError holds the system's code).
    bool openServerSockets(uint16_t port, bool localOnly);
    // An IPv4 socket and an IPv6-only one on the same port, both on the loopback addresses or
    // both on every address: at the port the IPv4 one got when port 0 let the system choose
    // (chosen again a few times when another socket holds that port for IPv6). The IPv6 socket
    // is left out when the system has none (it cannot make one, or bind it for a reason other
    // than the port being held). Keeps them in streams; answers the failure to log, or null.
    const char* openPair(uint16_t port, bool loopback);
    // One listening socket on address; throws InvalidSocketException when an IPv4 socket
    // cannot be made at all.
    Opened createServerSocket(const InetAddress& address, Stack stack);
    // Returns on stop or when listening is over for good.
    void serve();

    std::shared_ptr<ContextLink> owner;
    std::vector<std::unique_ptr<SocketStream>> streams; // at most maxSockets
    // While listening; let go of before streams, on which its room waits.
    std::shared_ptr<AcceptCrew> crew;
    std::atomic<int> ended{0};
    std::atomic<int> stopRequested{0};
    int setupError = 0;
};

} // namespace ZARN
