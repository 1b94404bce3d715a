#include "server/HTTPListener.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "net/SocketCalls.h"
#include "net/WakeSignal.h"
#include "server/HTTPCommunicator.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace ZARN {

namespace {

const char* const bindFailed = "Bind failed.\r\n";
const char* const listenFailed = "Listen failed.\r\n";

} // namespace

// The threads that take the listener's connections by turns, and what they share with the
// listener. Of the threads waiting for work, one leads: it waits on the listening sockets; the
// others follow: they wait for the lead to be free. A leader that takes a connection gives the
// lead up (waking a follower, or making a new thread when there is none) and serves the
// connection before it waits for work again. Nothing here wakes while no connection and no stop
// comes. It lives as long as the listener or any of its threads.
class AcceptCrew {
public:
    // listening: count (1 to HTTPListener::maxSockets) sockets, which outlive the crew's use.
    AcceptCrew(SocketStream* const* sockets, int count, const std::shared_ptr<ContextLink>& owner,
               int maxHandlers, int maxHandlersPerAddress)
        : listeningCount(count), owner(owner), maxHandlers(maxHandlers),
          maxHandlersPerAddress(maxHandlersPerAddress) {
        static_assert(HTTPListener::maxSockets <= WakeSignal::maxSockets, "one wait for all");
        for (int i = 0; i < count; ++i) {
            listening[i] = sockets[i];
        }
    }

    // On the listener's thread: sets the first thread to work and waits until the crew is
    // stopped or the listening socket broke, and then until no thread waits on the socket or
    // for the lead. Answers whether the socket broke (and no stop was asked for).
    bool oversee(const std::shared_ptr<AcceptCrew>& self);
    // Ends the crew's waits for good; from any thread.
    void end(bool socketBroke);
    // The body of every thread of the crew; self keeps the crew alive. leading: the lead was
    // kept for this thread when it was made.
    void work(const std::shared_ptr<AcceptCrew>& self, bool leading);

private:
    // Makes a new thread for the crew, which takes the lead kept for it; false when none can be
    // made (the lead is then free again).
    bool addThread(const std::shared_ptr<AcceptCrew>& self);
    // As the leader: waits for room under the handler limit and for a connection, and answers
    // its handler; null after a stop, or when the connection was lost or closed for its share.
    // Throws InvalidSocketException when the listening socket is broken.
    HTTPCommunicator* lead();
    // One connection if one waits on from, or null; the same failures as lead.
    SocketStream* acceptWaiting(SocketStream& from);
    HTTPCommunicator* handlerFor(SocketStream* connection);
    // Gives the lead up: wakes a follower, or makes a thread when none waits.
    void handLeadOn(const std::shared_ptr<AcceptCrew>& self);
    // What a served connection's wait hook needs to give the lead up, once.
    struct HandOver {
        AcceptCrew* crew;
        const std::shared_ptr<AcceptCrew>* self;
        bool done;
    };
    static void handOverHook(void* context);
    // Whether another connection waits on a listening socket now (a look, no wait).
    bool moreWaiting();

    // Only the leader uses them, and only while ending is clear.
    SocketStream* listening[HTTPListener::maxSockets] = {};
    const int listeningCount;
    int nextFirst = 0; // the socket the leader looks at first, so that each gets its turn
    std::shared_ptr<ContextLink> owner;
    const int maxHandlers;
    const int maxHandlersPerAddress;
    WakeSignal wake; // raised once, by end

    std::mutex lock;
    std::condition_variable leadFree; // followers wait here
    std::condition_variable settled;  // the listener's thread waits here
    std::atomic<bool> ending{false};
    bool broken = false;
    bool leaderTaken = false; // a thread leads, or is about to
    int followers = 0;
    SocketStream* leadConnection =
        nullptr; // the connection lead() took last, on the leader's thread
};

namespace {

// A thread of the crew: works until the crew ends, then deletes itself.
class CrewThread : public Thread {
public:
    explicit CrewThread(const std::shared_ptr<AcceptCrew>& crew) : Thread(0), crew(crew) {}

    void run() override {
        std::shared_ptr<AcceptCrew> keep = std::move(crew);
        delete this;
        keep->work(keep, true);
    }

private:
    std::shared_ptr<AcceptCrew> crew;
};

} // namespace

bool AcceptCrew::addThread(const std::shared_ptr<AcceptCrew>& self) {
    try {
        (new CrewThread(self))->start();
        return true;
    } catch (...) {
        trace("HTTPListener: no thread to take connections\r\n");
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        leaderTaken = false;
    }
    leadFree.notify_one();
    settled.notify_all();
    return false;
}

bool AcceptCrew::oversee(const std::shared_ptr<AcceptCrew>& self) {
    {
        std::lock_guard<std::mutex> guard(lock);
        leaderTaken = true; // for the first thread
    }
    if (!addThread(self)) {
        end(true);
    }
    std::unique_lock<std::mutex> guard(lock);
    settled.wait(guard, [this] { return ending.load() && !leaderTaken && followers == 0; });
    return broken;
}

void AcceptCrew::end(bool socketBroke) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!ending) {
            broken = socketBroke;
        }
        ending = true;
    }
    wake.raise();
    owner->wakeHandlerWaiters();
    leadFree.notify_all();
    settled.notify_all();
}

void AcceptCrew::work(const std::shared_ptr<AcceptCrew>& self, bool leading) {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (ending) {
            if (leading) {
                leaderTaken = false;
            }
            break;
        }
        if (!leading) {
            if (leaderTaken) {
                ++followers;
                leadFree.wait(guard, [this] { return ending.load() || !leaderTaken; });
                --followers;
                continue;
            }
            leaderTaken = true;
            leading = true;
        }
        guard.unlock();
        HTTPCommunicator* handler = nullptr;
        bool socketBroke = false;
        try {
            handler = lead();
        } catch (const InvalidSocketException&) {
            socketBroke = true;
        }
        guard.lock();
        if (socketBroke || handler == nullptr) {
            leaderTaken = false;
            leading = false;
            if (socketBroke) {
                guard.unlock();
                end(true);
                guard.lock();
            } else if (ending) {
                settled.notify_all();
            }
            continue; // stopped, or the connection is gone: lead again unless stopped
        }
        // The lead stays with this thread while the connection needs no wait and no other
        // connection is waiting: a request that has arrived whole and is answered at once costs
        // no other thread a wake-up. Before its first wait the lead goes on (handOver), so that
        // no slow client ever holds it.
        guard.unlock();
        HandOver handOver{this, &self, false};
        if (moreWaiting()) {
            handOverHook(&handOver); // others are there already: they are served alongside
        } else {
            leadConnection->setWaitHook(&AcceptCrew::handOverHook, &handOver);
        }
        handler->run();
        guard.lock();
        leading = !handOver.done; // still the leader: on to the next connection at once
    }
    guard.unlock();
    settled.notify_all();
}

bool AcceptCrew::moreWaiting() {
    for (int i = 0; i < listeningCount; ++i) {
        if (waitSocket(listening[i]->getSocket(), false, 0) > 0) {
            return true;
        }
    }
    return false;
}

void AcceptCrew::handOverHook(void* context) {
    auto* handOver = static_cast<HandOver*>(context);
    handOver->crew->handLeadOn(*handOver->self);
    handOver->done = true;
}

// Counted by the link from its construction, the handler being served keeps the next leader
// under the limit. A thread made for the lead has it kept until it comes, so that no other
// thread leads meanwhile and then makes one more.
void AcceptCrew::handLeadOn(const std::shared_ptr<AcceptCrew>& self) {
    std::unique_lock<std::mutex> guard(lock);
    leaderTaken = false;
    bool wakeFollower = followers > 0;
    bool hire = !wakeFollower && !ending;
    if (hire) {
        leaderTaken = true;
    }
    guard.unlock();
    if (wakeFollower) {
        leadFree.notify_one(); // the lock released first, so the follower does not wait on it
    } else if (hire) {
        addThread(self); // without one, this thread leads again once it has served
    } else {
        settled.notify_all(); // a stop may be waiting for the lead to be free
    }
}

HTTPCommunicator* AcceptCrew::lead() {
    if (owner->activeHandlers() >= maxHandlers) {
        // Further connections wait in the backlog until a handler ends.
        if (!owner->waitForHandlersBelow(maxHandlers, ending)) {
            return nullptr;
        }
    }
    // accept only once the socket says a connection waits: an accept with none waiting holds a
    // descriptor for a moment all the same, which a file to be served may need.
    SocketStream* connection = nullptr;
    while (connection == nullptr && !ending) {
        NativeSocket sockets[HTTPListener::maxSockets];
        SocketStream* order[HTTPListener::maxSockets];
        for (int i = 0; i < listeningCount; ++i) {
            order[i] = listening[(nextFirst + i) % listeningCount];
            sockets[i] = order[i]->getSocket();
        }
        int ready = wake.waitReadable(sockets, listeningCount);
        if (ready == 0) {
            return nullptr;
        }
        if (ready < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        nextFirst = (nextFirst + ready) % listeningCount; // the one after the socket taken
        connection = acceptWaiting(*order[ready - 1]);
    }
    return connection != nullptr ? handlerFor(connection) : nullptr;
}

// Whatever fails about one connection (it was reset before it was taken, its client holds its
// share of the handlers already, no handler could be made) closes that connection only.
SocketStream* AcceptCrew::acceptWaiting(SocketStream& from) {
    InetAddress peer;
    try {
        return from.accept(peer);
    } catch (const InvalidSocketException& e) {
        if (ending || isWouldBlock(e.getCode())) {
            return nullptr;
        }
        if (isListeningSocketBroken(e.getCode())) {
            throw;
        }
        if (isResourceShortage(e.getCode())) {
            // Out of descriptors or buffers: pause a moment instead of spinning on a socket
            // that stays readable.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }
}

// The share holds only once half the handlers are busy: until then one client may open as many
// connections as it likes (a download manager, a benchmark), and no other is kept waiting.
HTTPCommunicator* AcceptCrew::handlerFor(SocketStream* connection) {
    leadConnection = connection;
    if (owner->handlersFrom(connection->getPeer().getHostAddress()) >= maxHandlersPerAddress &&
        owner->activeHandlers() >= maxHandlers / 2) {
        trace("HTTPListener: %s holds its share of the handlers, closed a connection\r\n",
              connection->getPeer().getHostAddress());
        delete connection;
        return nullptr;
    }
    try {
        return new HTTPCommunicator(connection, owner);
    } catch (...) {
        trace("HTTPListener: no handler for a connection, closed it\r\n");
        delete connection;
        return nullptr;
    }
}

HTTPListener::HTTPListener(ServerContext& context)
    : Thread(0), owner(context.getLink()), maxHandlers(context.limits().maxHandlers),
      maxHandlersPerAddress(context.limits().maxHandlersPerAddress) {
    trace("HTTPListener::HTTPListener()\r\n");
    owner->forgetResolvedRoot();
    if (openServerSockets(context.port(), context.localOnly())) {
        try {
            crew = std::make_shared<AcceptCrew>(streams, streamCount, owner, maxHandlers,
                                                maxHandlersPerAddress);
        } catch (...) {
            closeServerSockets();
            throw;
        }
    }
}

HTTPListener::~HTTPListener() {
    trace("HTTPListener::~HTTPListener()\r\n");
    crew.reset();
    closeServerSockets();
}

void HTTPListener::closeServerSockets() {
    for (int i = 0; i < streamCount; ++i) {
        delete streams[i];
        streams[i] = nullptr;
    }
    streamCount = 0;
}

HTTPListener::Opened HTTPListener::createServerSocket(const InetAddress& address, Stack stack) {
    Opened opened;
    SocketStream* listening = nullptr;
    try {
        listening = new SocketStream(address.getFamily(), SOCK_STREAM, IPPROTO_TCP);
    } catch (const InvalidSocketException& e) {
        if (stack == Stack::ipv4) {
            throw;
        }
        opened.error = e.getCode(); // no IPv6 here
        return opened;
    }
    if (stack != Stack::ipv4 && listening->setIPv6Only(stack == Stack::ipv6Only) != 0) {
        opened.error = lastSocketError();
        delete listening;
        return opened;
    }
    int reuse = 1;
    listening->setOption(SO_REUSEADDR, &reuse, sizeof reuse);
    if (listening->bind(address) != 0) {
        opened.failure = bindFailed;
    } else if (listening->listen(backlog) != 0) {
        opened.failure = listenFailed;
    }
    if (opened.failure != nullptr) {
        opened.error = lastSocketError();
        delete listening;
        return opened;
    }
    opened.stream = listening;
    return opened;
}

const char* HTTPListener::openPair(uint16_t port, bool loopback) {
    // A port the system chose for IPv4 may be held for IPv6 by another program.
    constexpr int attempts = 8;
    for (int attempt = 1;; ++attempt) {
        Opened v4 = createServerSocket(InetAddress(port, loopback ? 0x7F000001 : 0), Stack::ipv4);
        if (v4.stream == nullptr) {
            setupError = v4.error;
            return v4.failure;
        }
        uint16_t bound = v4.stream->getLocalPort();
        InetAddress v6Address =
            loopback ? InetAddress::loopbackIPv6(bound) : InetAddress::anyIPv6(bound);
        Opened v6 = createServerSocket(v6Address, Stack::ipv6Only);
        bool held =
            v6.failure != nullptr && (v6.failure == listenFailed || isAddressInUse(v6.error));
        if (!held) {
            streams[streamCount++] = v4.stream;
            if (v6.stream != nullptr) {
                streams[streamCount++] = v6.stream;
            } else {
                trace("HTTPListener: no IPv6 socket (%d), IPv4 only\r\n", v6.error);
            }
            return nullptr;
        }
        delete v4.stream;
        if (port != 0 || attempt == attempts) {
            setupError = v6.error;
            return v6.failure;
        }
    }
}

bool HTTPListener::openServerSockets(uint16_t port, bool localOnly) {
    const char* failure = nullptr;
    if (localOnly) {
        failure = openPair(port, true);
    } else {
        // Not every system refuses a dual-stack bind to a port that another program holds for
        // IPv4 alone (Wine checks an exclusive holder within its family only): an IPv4 socket
        // bound first, and kept until the dual-stack one listens, makes the bind fail then as
        // it always did. Its port is the one the dual-stack socket takes.
        SocketStream probe;
        int reuse = 1;
        probe.setOption(SO_REUSEADDR, &reuse, sizeof reuse);
        if (probe.bind(InetAddress(port, 0)) != 0) {
            setupError = lastSocketError();
            failure = bindFailed;
        } else {
            Opened dual =
                createServerSocket(InetAddress::anyIPv6(probe.getLocalPort()), Stack::dualStack);
            probe.close();
            if (dual.stream != nullptr) {
                streams[streamCount++] = dual.stream;
            } else {
                failure = openPair(port, false); // no dual-stack socket here, or not at once
            }
        }
    }
    if (failure != nullptr) {
        closeServerSockets();
        owner->appendLog(failure);
        return false;
    }
    for (int i = 0; i < streamCount; ++i) {
        trace("HTTPListener: listening on %s port %u\r\n",
              streams[i]->getFamily() == AF_INET6 ? "IPv6" : "IPv4",
              static_cast<unsigned>(streams[i]->getLocalPort()));
    }
    return true;
}

uint16_t HTTPListener::getLocalPort() const {
    return streamCount > 0 ? streams[0]->getLocalPort() : 0;
}

bool HTTPListener::listensOnIPv6() const {
    for (int i = 0; i < streamCount; ++i) {
        if (streams[i]->getFamily() == AF_INET6) {
            return true;
        }
    }
    return false;
}

void HTTPListener::stop() {
    stopRequested = 1;
    if (crew) {
        crew->end(false);
    }
    for (int i = 0; i < streamCount; ++i) {
        streams[i]->shutdown(Socket::shutdownBoth);
    }
}

void HTTPListener::run() {
    serve();
    ended = 1;
    if (stopRequested == 0) {
        owner->listenerEnded();
    }
}

void HTTPListener::serve() {
    if (streamCount == 0) {
        owner->appendLog("HTTPListener terminated.\r\n");
        return;
    }
    try {
        for (int i = 0; i < streamCount; ++i) {
            streams[i]->setNonBlocking(true);
        }
        if (crew->oversee(crew) && stopRequested == 0) {
            owner->appendLog("Accept failed\r\n");
        }
    } catch (const InvalidSocketException&) {
        owner->appendLog("Accept failed\r\n");
    } catch (...) {
        trace("HTTPListener::run() :unexpected failure\r\n");
    }
}

} // namespace ZARN
