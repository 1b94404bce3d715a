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

// The threads that take the listener's connections by turns, and what they share with the
// listener. Of the threads waiting for work, one leads: it waits on the listening socket; the
// others follow: they wait for the lead to be free. A leader that takes a connection gives the
// lead up (waking a follower, or making a new thread when there is none) and serves the
// connection before it waits for work again. Nothing here wakes while no connection and no stop
// comes. It lives as long as the listener or any of its threads.
class AcceptCrew {
public:
    AcceptCrew(SocketStream& listening, const std::shared_ptr<ContextLink>& owner, int maxHandlers,
               int maxHandlersPerAddress)
        : listening(listening), owner(owner), maxHandlers(maxHandlers),
          maxHandlersPerAddress(maxHandlersPerAddress) {}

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
    // One connection if one waits, or null; the same failures as lead.
    SocketStream* acceptWaiting();
    HTTPCommunicator* handlerFor(SocketStream* connection);

    SocketStream& listening; // only the leader uses it, and only while ending is clear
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
    for (;; leading = false) {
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
        leaderTaken = false;
        if (socketBroke) {
            guard.unlock();
            end(true);
            guard.lock();
            continue;
        }
        if (handler == nullptr) {
            if (ending) {
                settled.notify_all();
            }
            continue; // stopped, or the connection is gone: lead again unless stopped
        }
        // Counted by the link from its construction, the handler keeps the next leader under
        // the limit. A thread made for the lead has it kept until it comes, so that no other
        // thread leads meanwhile and then makes one more.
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
        }
        handler->run();
        guard.lock();
    }
    guard.unlock();
    settled.notify_all();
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
        int ready = wake.waitReadable(listening.getSocket());
        if (ready == 0) {
            return nullptr;
        }
        if (ready < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        connection = acceptWaiting();
    }
    return connection != nullptr ? handlerFor(connection) : nullptr;
}

// Whatever fails about one connection (it was reset before it was taken, its client holds its
// share of the handlers already, no handler could be made) closes that connection only.
SocketStream* AcceptCrew::acceptWaiting() {
    InetAddress peer;
    try {
        return listening.accept(peer);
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
    stream = createServerSocket(context.port());
    if (stream != nullptr) {
        try {
            crew = std::make_shared<AcceptCrew>(*stream, owner, maxHandlers, maxHandlersPerAddress);
        } catch (...) {
            delete stream;
            stream = nullptr;
            throw;
        }
    }
}

HTTPListener::~HTTPListener() {
    trace("HTTPListener::~HTTPListener()\r\n");
    crew.reset();
    delete stream;
}

SocketStream* HTTPListener::createServerSocket(uint16_t port) {
    auto* listening = new SocketStream();
    int reuse = 1;
    listening->setOption(SO_REUSEADDR, &reuse, sizeof reuse);
    InetAddress address(port, 0);
    const char* failure = nullptr;
    if (listening->bind(address) != 0) {
        failure = "Bind failed.\r\n";
    } else if (listening->listen(backlog) != 0) {
        failure = "Listen failed.\r\n";
    }
    if (failure != nullptr) {
        setupError = lastSocketError();
        owner->appendLog(failure);
        delete listening;
        return nullptr;
    }
    return listening;
}

uint16_t HTTPListener::getLocalPort() const {
    return stream != nullptr ? stream->getLocalPort() : 0;
}

void HTTPListener::stop() {
    stopRequested = 1;
    if (crew) {
        crew->end(false);
    }
    if (stream != nullptr) {
        stream->shutdown(Socket::shutdownBoth);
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
    if (stream == nullptr) {
        owner->appendLog("HTTPListener terminated.\r\n");
        return;
    }
    try {
        stream->setNonBlocking(true);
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
