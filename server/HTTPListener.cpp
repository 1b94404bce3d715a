#include "server/HTTPListener.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "net/SocketCalls.h"
#include "net/WakeSignal.h"
#include "server/HTTPCommunicator.h"
#include "system/Clock.h"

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
// listener. Of the threads waiting for work, one leads: it waits on the listening sockets and on
// the connections it took whose request has not come yet (the pending ones); the others follow:
// they wait for the lead to be free. The leader serves, on its own thread and keeping the lead,
// the first pending connection whose request comes (or whose time for it is up); before that
// connection makes it wait, or before a long transfer, it gives the lead up (waking a follower,
// or making a new thread when there is none), and the pending connections go with the lead.
// While work comes faster than the leader takes it (its waits find some at once, time after
// time): when it holds no connection and they come with their requests, it calls a follower to
// help, and the helper takes connections itself and serves each on its own thread while one
// waits when it looks (or comes within a moment), following again once none has, or once one
// came without its request (the leader holds those at less cost); when requests come on the
// connections it holds, the leader hands the lead on after taking each, so that they are
// answered side by side. Nothing here wakes while no connection, no request and no stop comes.
// It lives as long as the listener or any of its threads.
class AcceptCrew {
public:
    // listening: count (1 to HTTPListener::maxSockets) sockets, which outlive the crew's use.
    AcceptCrew(SocketStream* const* sockets, int count, const std::shared_ptr<ContextLink>& owner,
               int maxHandlers, int maxHandlersPerAddress)
        : listeningCount(count), owner(owner), maxHandlers(maxHandlers),
          maxHandlersPerAddress(maxHandlersPerAddress) {
        static_assert(HTTPListener::maxSockets + maxPending <= WakeSignal::maxSockets,
                      "one wait for all");
        for (int i = 0; i < count; ++i) {
            listening[i] = sockets[i];
        }
    }
    ~AcceptCrew();
    AcceptCrew(const AcceptCrew&) = delete;
    AcceptCrew& operator=(const AcceptCrew&) = delete;

    // On the listener's thread: sets the first thread to work and waits until the crew is
    // stopped or the listening socket broke, and then until no thread waits on the socket or
    // for the lead. Answers whether the socket broke (and no stop was asked for).
    bool oversee(const std::shared_ptr<AcceptCrew>& self);
    // Ends the crew's waits for good; from any thread.
    void end(bool socketBroke);
    // What a thread of the crew was made for: the lead kept for it, or to help.
    enum class Start { leading, helping };
    // The body of every thread of the crew; self keeps the crew alive.
    void work(const std::shared_ptr<AcceptCrew>& self, Start start);

private:
    // The most connections the leader holds while their requests come; past them it serves
    // the oldest, which then waits on a thread of its own.
    static constexpr int maxPending = 60;
    // How many waits in a row that find work at once tell that the leader cannot keep up.
    static constexpr int saturated = 8;
    // The most helpers at once, and how long one waits for the next connection before it
    // follows again. One is enough to keep up with what two client threads can send, and
    // costs least: more only race the leader for the same connections.
    static constexpr int maxHelpers = 1;
    static constexpr long long helperPatienceMilliseconds = 1;
    // A connection taken, with its handler, whose request is still to come.
    struct Pending {
        HTTPCommunicator* handler;
        SocketStream* connection; // owned by the handler
    };

    // Makes a new thread for the crew, which takes the lead kept for it (or helps, as start
    // says); false when none can be made (the lead, or the helper's place, is then free again).
    bool addThread(const std::shared_ptr<AcceptCrew>& self, Start start = Start::leading);
    // As the leader: calls a follower to help, or makes a thread to, unless enough help.
    void callHelper(const std::shared_ptr<AcceptCrew>& self);
    // As a helper: takes and serves connections while they come; answers when none came within
    // the patience, after a stop, or at the handler limit. Entered with its place among the
    // helpers counted, it answers with the place given up.
    void help();
    void leaveHelpers();
    // As the leader: answers the next handler to serve, one whose request came or whose time
    // for it is up, taking connections meanwhile while there is room under the handler limit;
    // null after a stop. Throws InvalidSocketException when the listening socket is broken.
    HTTPCommunicator* lead();
    // One wait of the leader's on the listening sockets, the pending connections and the stop;
    // answers a handler to serve, or null when there is none yet (or after a stop).
    HTTPCommunicator* waitForWork();
    // Takes the connection waiting on from: answers its handler when its request has begun to
    // come, else keeps it pending (or closes it, as handlerFor says) and answers null.
    HTTPCommunicator* takeConnection(SocketStream& from);
    // One connection if one waits on from, or null; throws as lead does.
    SocketStream* acceptWaiting(SocketStream& from);
    HTTPCommunicator* handlerFor(SocketStream* connection);
    // Removes the pending connection at index, to be served now.
    HTTPCommunicator* takePending(int index);
    // Gives every pending connection a thread of its own, for good: the lead ends with a stop.
    void releasePending();
    // Gives the lead up: wakes a follower, or makes a thread when none waits.
    void handLeadOn(const std::shared_ptr<AcceptCrew>& self);
    // What a served connection's wait hook needs to give the lead up, once.
    struct HandOver {
        AcceptCrew* crew;
        const std::shared_ptr<AcceptCrew>* self;
        bool done;
    };
    static void handOverHook(void* context);

    // Only the leader uses them.
    SocketStream* listening[HTTPListener::maxSockets] = {};
    const int listeningCount;
    int nextFirst = 0; // the socket the leader looks at first, so that each gets its turn
    Pending pending[maxPending] = {};
    int pendingCount = 0;           // oldest first
    SocketStream* served = nullptr; // the connection lead() answered last
    int busyWaits = 0;              // the leaders' waits in a row that found work at once
    bool servedArrived = false;     // the connection lead() answered last came with its request

    std::shared_ptr<ContextLink> owner;
    const int maxHandlers;
    const int maxHandlersPerAddress;
    WakeSignal wake; // raised once, by end

    std::mutex lock;
    std::condition_variable leadFree; // followers wait here
    std::condition_variable settled;  // the listener's thread waits here
    std::atomic<bool> ending{false};
    std::atomic<bool> shortageLogged{false}; // the log said the accepts are paused
    bool broken = false;
    bool leaderTaken = false; // a thread leads, or is about to
    int followers = 0;
    int helpers = 0;       // looking for connections to help with, or called to and about to
    int helpersCalled = 0; // of them, the followers called that have not woken yet
};

namespace {

// A thread of the crew: works until the crew ends, then deletes itself.
class CrewThread : public Thread {
public:
    CrewThread(const std::shared_ptr<AcceptCrew>& crew, AcceptCrew::Start how)
        : Thread(0), crew(crew), how(how) {}

    void run() override {
        std::shared_ptr<AcceptCrew> keep = std::move(crew);
        AcceptCrew::Start start = how;
        delete this;
        keep->work(keep, start);
    }

private:
    std::shared_ptr<AcceptCrew> crew;
    AcceptCrew::Start how;
};

// A thread for one handler alone (a connection still pending when the crew stopped).
class HandlerThread : public Thread {
public:
    explicit HandlerThread(HTTPCommunicator* handler) : Thread(0), handler(handler) {}

    void run() override {
        HTTPCommunicator* own = handler;
        delete this;
        own->run();
    }

private:
    HTTPCommunicator* handler;
};

} // namespace

AcceptCrew::~AcceptCrew() {
    for (int i = 0; i < pendingCount; ++i) {
        delete pending[i].handler; // never served: the crew was never stopped
    }
}

bool AcceptCrew::addThread(const std::shared_ptr<AcceptCrew>& self, Start start) {
    try {
        (new CrewThread(self, start))->start();
        return true;
    } catch (...) {
        trace("HTTPListener: no thread to take connections\r\n");
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        if (start == Start::helping) {
            --helpers;
        } else {
            leaderTaken = false;
        }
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
    settled.wait(
        guard, [this] { return ending.load() && !leaderTaken && followers == 0 && helpers == 0; });
    return broken;
}

void AcceptCrew::end(bool socketBroke) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!ending) {
            broken = socketBroke;
        }
        ending = true;
        helpers -= helpersCalled; // the followers called leave without helping
        helpersCalled = 0;
    }
    wake.raise();
    owner->wakeHandlerWaiters();
    leadFree.notify_all();
    settled.notify_all();
}

void AcceptCrew::work(const std::shared_ptr<AcceptCrew>& self, Start start) {
    bool leading = start == Start::leading;
    bool helping = start == Start::helping; // its place among the helpers is counted already
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        if (helping) {
            guard.unlock();
            help(); // gives its place up
            guard.lock();
            helping = false;
            continue;
        }
        if (ending) {
            if (leading) {
                releasePending();
                leaderTaken = false;
            }
            break;
        }
        if (!leading) {
            if (leaderTaken) {
                ++followers;
                leadFree.wait(
                    guard, [this] { return ending.load() || !leaderTaken || helpersCalled > 0; });
                --followers;
                if (helpersCalled > 0 && !ending) {
                    --helpersCalled;
                    if (leaderTaken) {
                        helping = true;
                    } else {
                        --helpers; // the lead comes first; its new leader calls again if need be
                    }
                }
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
        if (socketBroke) {
            guard.unlock();
            end(true);
            guard.lock();
            continue; // the lead ends with the crew, above
        }
        if (handler == nullptr) {
            continue; // stopped
        }
        // The lead stays with this thread while the connection needs no wait: a request that
        // has come whole and is answered at once costs no other thread a wake-up. Before its
        // first wait the lead goes on (handOver), so that no slow client ever holds it.
        guard.unlock();
        HandOver handOver{this, &self, false};
        bool handOnNow = false;
        if (busyWaits >= saturated) {
            if (servedArrived && pendingCount == 0) {
                // Connections with their requests have waited at every look for a while: one
                // thread cannot keep up, so another takes them alongside until they stop
                // coming so fast.
                busyWaits = 0;
                callHelper(self);
            } else {
                // Requests keep coming on the connections held faster than they are answered:
                // the next leader takes the next while this one answers.
                handOnNow = true;
            }
        }
        if (handOnNow) {
            handOverHook(&handOver);
        } else {
            served->setWaitHook(&AcceptCrew::handOverHook, &handOver);
        }
        handler->run();
        guard.lock();
        leading = !handOver.done; // still the leader: on to the next connection at once
    }
    guard.unlock();
    settled.notify_all();
}

void AcceptCrew::callHelper(const std::shared_ptr<AcceptCrew>& self) {
    std::unique_lock<std::mutex> guard(lock);
    if (ending || helpers == maxHelpers) {
        return;
    }
    ++helpers;
    if (followers > helpersCalled) {
        ++helpersCalled;
        guard.unlock();
        leadFree.notify_one();
        return;
    }
    guard.unlock();
    addThread(self, Start::helping);
}

// A helper looks at the listening sockets without waiting first: while it helps, a connection
// is there at nearly every look. The patience keeps it from giving up at a short gap.
void AcceptCrew::help() {
    NativeSocket sockets[HTTPListener::maxSockets];
    for (int i = 0; i < listeningCount; ++i) {
        sockets[i] = listening[i]->getSocket();
    }
    for (int next = 0; !ending && owner->activeHandlers() < maxHandlers;) {
        SocketStream* connection = nullptr;
        try {
            for (int tried = 0; tried < listeningCount && connection == nullptr; ++tried) {
                connection = acceptWaiting(*listening[next]);
                next = (next + 1) % listeningCount;
            }
        } catch (const InvalidSocketException&) {
            break; // the listening socket broke: the leader finds it too
        }
        if (connection == nullptr) {
            if (wake.waitReadable(sockets, listeningCount, helperPatienceMilliseconds) <= 0) {
                break; // nothing came, or a stop
            }
            continue;
        }
        HTTPCommunicator* handler = handlerFor(connection);
        if (handler == nullptr) {
            continue;
        }
        // Serving, it is no helper: a long transfer must not hold up a stop, which waits for
        // the helpers, nor keep another from helping meanwhile. A connection whose request is
        // still to come ends the help: the leader holds such ones at less cost.
        bool arrived = connection->takeArrivedInput();
        leaveHelpers();
        handler->run();
        std::lock_guard<std::mutex> guard(lock);
        if (!arrived || ending || helpers == maxHelpers) {
            return;
        }
        ++helpers;
    }
    leaveHelpers();
}

void AcceptCrew::leaveHelpers() {
    {
        std::lock_guard<std::mutex> guard(lock);
        --helpers;
    }
    settled.notify_all(); // a stop may wait for the last helper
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
    if (ending) {
        releasePending(); // nobody leads again
    }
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
    while (!ending) {
        bool full = owner->activeHandlers() >= maxHandlers;
        if (pendingCount == maxPending || (full && pendingCount > 0)) {
            return takePending(0); // the oldest: its wait hands the lead on
        }
        if (full) {
            // Further connections wait in the backlog until a handler ends.
            if (!owner->waitForHandlersBelow(maxHandlers, ending)) {
                break;
            }
            continue;
        }
        HTTPCommunicator* handler = waitForWork();
        if (handler != nullptr) {
            return handler;
        }
    }
    return nullptr; // the pending connections go to threads of their own as the lead ends
}

// The pending connections come first in the wait, the oldest first, then the listening sockets.
// A connection is accepted only once its socket says one waits: an accept with none waiting
// holds a descriptor for a moment all the same, which a file to be served may need.
HTTPCommunicator* AcceptCrew::waitForWork() {
    NativeSocket sockets[maxPending + HTTPListener::maxSockets];
    SocketStream* order[HTTPListener::maxSockets];
    for (int i = 0; i < pendingCount; ++i) {
        sockets[i] = pending[i].connection->getSocket();
    }
    for (int i = 0; i < listeningCount; ++i) {
        order[i] = listening[(nextFirst + i) % listeningCount];
        sockets[pendingCount + i] = order[i]->getSocket();
    }
    long long timeout = -1;
    if (pendingCount > 0) {
        uint64_t deadline = pending[0].handler->getHeadDeadline(); // the oldest's is the first
        uint64_t now = monotonicMilliseconds();
        timeout = deadline > now ? static_cast<long long>(deadline - now) : 0;
    }
    auto before = std::chrono::steady_clock::now();
    int ready = wake.waitReadable(sockets, pendingCount + listeningCount, timeout);
    // A wait that slept takes the scheduler far longer than this to come back from.
    bool atOnce = std::chrono::steady_clock::now() - before < std::chrono::microseconds(4);
    busyWaits = atOnce ? busyWaits + 1 : 0;
    if (ready == WakeSignal::timedOut) {
        return takePending(0); // its time is up: the handler closes it
    }
    if (ready < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return nullptr;
    }
    int index = ready - 1;
    if (ready == 0) {
        return nullptr; // stopped
    }
    if (index < pendingCount) {
        return takePending(index);
    }
    int socket = index - pendingCount;
    nextFirst = (nextFirst + socket + 1) % listeningCount; // the one after the socket taken
    return takeConnection(*order[socket]);
}

// A request that has come with its connection is served at once; any other waits pending.
HTTPCommunicator* AcceptCrew::takeConnection(SocketStream& from) {
    SocketStream* connection = acceptWaiting(from);
    if (connection == nullptr) {
        return nullptr;
    }
    HTTPCommunicator* handler = handlerFor(connection);
    if (handler == nullptr) {
        return nullptr;
    }
    if (connection->takeArrivedInput()) {
        served = connection;
        servedArrived = true;
        return handler;
    }
    pending[pendingCount++] = Pending{handler, connection};
    return nullptr;
}

HTTPCommunicator* AcceptCrew::takePending(int index) {
    Pending taken = pending[index];
    for (int i = index + 1; i < pendingCount; ++i) {
        pending[i - 1] = pending[i];
    }
    --pendingCount;
    served = taken.connection;
    servedArrived = false;
    return taken.handler;
}

// Called with the lock held, by the leader. A handler whose thread cannot be made is closed
// unanswered, as a connection without a handler is.
void AcceptCrew::releasePending() {
    for (int i = 0; i < pendingCount; ++i) {
        try {
            (new HandlerThread(pending[i].handler))->start();
        } catch (...) {
            trace("HTTPListener: no thread for a connection, closed it\r\n");
            delete pending[i].handler;
        }
    }
    pendingCount = 0;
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
            // that stays readable. Said once, not at every try while it lasts.
            if (!shortageLogged.exchange(true)) {
                owner->appendLog("Accepting paused: out of descriptors or memory\r\n");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return nullptr;
    }
}

// The share holds only once half the handlers are busy: until then one client may open as many
// connections as it likes (a download manager, a benchmark), and no other is kept waiting.
HTTPCommunicator* AcceptCrew::handlerFor(SocketStream* connection) {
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
