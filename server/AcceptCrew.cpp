#include "server/AcceptCrew.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "server/HTTPCommunicator.h"
#include "system/Thread.h"

#include <chrono>
#include <iterator>
#include <memory>
#include <vector>

namespace ZARN {

namespace {

// A thread of the crew: works until the crew ends (or it idles too long).
class CrewThread : public Thread {
public:
    CrewThread(const std::shared_ptr<AcceptCrew>& crew, bool leading)
        : Thread(0), crew(crew), leading(leading) {}

    void run() override {
        std::shared_ptr<AcceptCrew> keep = std::move(crew);
        bool lead = leading;
        delete this; // nobody holds a started thread: its object ends with its own thread
        keep->work(keep, lead);
    }

private:
    std::shared_ptr<AcceptCrew> crew;
    bool leading;
};

// A thread for one handler alone (a connection still waiting when the crew ended). handler is
// taken only once the thread is made.
class HandlerThread : public Thread {
public:
    explicit HandlerThread(std::unique_ptr<HTTPCommunicator>&& handler)
        : Thread(0), handler(std::move(handler)) {}

    void run() override {
        std::unique_ptr<HTTPCommunicator> own = std::move(handler);
        delete this; // nobody holds a started thread: its object ends with its own thread
        own->run();
    }

private:
    std::unique_ptr<HTTPCommunicator> handler;
};

} // namespace

// Given to the handler the leader answers: before its first wait the lead goes on.
class AcceptCrew::LeadHandOn : public SocketStream::HandOn {
public:
    LeadHandOn(AcceptCrew& crew, const std::shared_ptr<AcceptCrew>& self)
        : crew(crew), self(self) {}

    void beforeWait() override {
        done = true;
        std::unique_lock<std::mutex> guard(crew.lock);
        if (crew.ending) {
            crew.drain(); // nobody leads again
            crew.leaderTaken = false;
            guard.unlock();
            crew.settled.notify_all();
            return;
        }
        if (crew.idle > 0) {
            crew.leaderTaken = false;
            guard.unlock();
            crew.wakeup.notify_one();
            return;
        }
        guard.unlock();
        crew.addThread(self, true); // the lead kept for it
    }

    bool done = false;

private:
    AcceptCrew& crew;
    const std::shared_ptr<AcceptCrew>& self;
};

AcceptCrew::AcceptCrew(SocketStream* const* sockets, int count,
                       const std::shared_ptr<ContextLink>& link, const ServerLimits& limits)
    : owner(link), maxHandlers(limits.maxHandlers),
      maxHandlersPerAddress(limits.maxHandlersPerAddress),
      room(sockets, count,
           limits.maxWaitingConnections > 0 ? limits.maxWaitingConnections
                                            : ReadinessWait::suitedCount,
           link) {}

bool AcceptCrew::addThread(const std::shared_ptr<AcceptCrew>& self, bool leading) {
    std::lock_guard<std::mutex> guard(lock);
    return startThread(self, leading);
}

bool AcceptCrew::startThread(const std::shared_ptr<AcceptCrew>& self, bool leading) {
    ++threads;
    if (!leading) {
        ++starting;
    }
    try {
        (new CrewThread(self, leading))->start();
        return true;
    } catch (...) {
        trace("HTTPListener: no thread to take connections\r\n");
    }
    --threads;
    if (leading) {
        leaderTaken = false;
    } else {
        --starting;
    }
    wakeup.notify_one();
    settled.notify_all();
    return false;
}

bool AcceptCrew::oversee(const std::shared_ptr<AcceptCrew>& self) {
    {
        std::lock_guard<std::mutex> guard(lock);
        leaderTaken = true; // for the first thread
    }
    if (!addThread(self, true)) {
        end(true);
        std::lock_guard<std::mutex> guard(lock);
        leaderTaken = true;
        drain();
        leaderTaken = false;
    }
    std::unique_lock<std::mutex> guard(lock);
    settled.wait(guard, [this] { return ending.load() && drained && !leaderTaken && idle == 0; });
    return broken;
}

void AcceptCrew::end(bool socketBroke) {
    {
        std::lock_guard<std::mutex> guard(lock);
        if (ending) {
            return;
        }
        broken = socketBroke;
        ending = true;
    }
    room.raise();
    wakeup.notify_all();
    settled.notify_all();
}

// The share holds only once half the handlers are busy: until then one client may open as many
// connections as it likes (a download manager, a benchmark), and no other is kept waiting.
bool AcceptCrew::mayAnswer(SocketStream& connection) const {
    int active = owner->activeHandlers();
    if (active >= maxHandlers) {
        return false;
    }
    return active < maxHandlers / 2 ||
           owner->handlersFrom(connection.getPeer().getHostAddress()) < maxHandlersPerAddress;
}

bool AcceptCrew::hasDue() const {
    for (const Arrival& a : due) {
        if (mayAnswer(*a.connection)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<HTTPCommunicator> AcceptCrew::takeDue() {
    for (auto at = due.begin(); at != due.end(); ++at) {
        if (!mayAnswer(*at->connection)) {
            continue;
        }
        Arrival a = std::move(*at);
        due.erase(at);
        dueCount = static_cast<int>(due.size());
        try {
            return std::make_unique<HTTPCommunicator>(std::move(a.connection), owner, a.acceptedAt,
                                                      std::move(a.settings));
        } catch (...) {
            trace("HTTPListener: no handler for a connection, closed it\r\n");
            return nullptr;
        }
    }
    return nullptr;
}

void AcceptCrew::callHelper(const std::shared_ptr<AcceptCrew>& self) {
    if (!callsHelpers || calls > 0 || starting > 0 || !hasDue()) {
        return; // the one called, or on its way, calls the next as it takes its own
    }
    if (idle > 0) {
        ++calls;
        wakeup.notify_one();
        return;
    }
    startThread(self, false);
}

void AcceptCrew::drain() {
    if (drained) {
        return;
    }
    drained = true;
    std::vector<Arrival> left(std::make_move_iterator(due.begin()),
                              std::make_move_iterator(due.end()));
    due.clear();
    dueCount = 0;
    room.releaseAll(left);
    for (Arrival& a : left) {
        std::unique_ptr<HTTPCommunicator> handler;
        try {
            handler = std::make_unique<HTTPCommunicator>(std::move(a.connection), owner,
                                                         a.acceptedAt, std::move(a.settings));
            (new HandlerThread(std::move(handler)))->start();
        } catch (...) {
            trace("HTTPListener: no thread for a connection, closed it\r\n");
        }
    }
}

void AcceptCrew::work(const std::shared_ptr<AcceptCrew>& self, bool leading) {
    if (leading) {
        lead(self);
    }
    std::unique_lock<std::mutex> guard(lock);
    if (!leading) {
        --starting;
    }
    for (;;) {
        if (!ending) {
            std::unique_ptr<HTTPCommunicator> handler = takeDue();
            if (handler != nullptr) {
                callHelper(self);
                guard.unlock();
                handler->run();
                handler.reset();
                guard.lock();
                continue;
            }
        }
        if (!leaderTaken && !drained) {
            leaderTaken = true;
            guard.unlock();
            lead(self);
            guard.lock();
            continue;
        }
        if (ending) {
            break;
        }
        ++idle;
        bool woke = wakeup.wait_for(guard, std::chrono::seconds(idleSeconds), [this] {
            return ending || (!leaderTaken && !drained) || calls > 0;
        });
        --idle;
        if (calls > 0) {
            --calls;
        }
        if (!woke && threads > keptThreads) {
            break;
        }
    }
    --threads;
    guard.unlock();
    settled.notify_all();
}

void AcceptCrew::lead(const std::shared_ptr<AcceptCrew>& self) {
    std::vector<Arrival> arrived;
    for (;;) {
        std::unique_lock<std::mutex> guard(lock);
        for (Arrival& a : arrived) {
            due.push_back(std::move(a));
        }
        arrived.clear();
        dueCount = static_cast<int>(due.size());
        if (ending) {
            drain(); // what the last wait took is answered too
            leaderTaken = false;
            guard.unlock();
            settled.notify_all();
            return;
        }
        std::unique_ptr<HTTPCommunicator> handler = takeDue();
        if (handler == nullptr) {
            guard.unlock();
            try {
                room.wait(arrived, dueCount);
                // Said once, not at every try while it lasts.
                if (room.takeShortage() && !shortageLogged) {
                    shortageLogged = true;
                    owner->appendLog("Accepting paused: out of descriptors or memory\r\n");
                }
            } catch (const InvalidSocketException&) {
                end(true);
            }
            continue;
        }
        callHelper(self);
        guard.unlock();
        // The lead stays with this thread while the connection needs no wait: a request that
        // has come whole and is answered at once costs no other thread a wake-up.
        LeadHandOn handOn(*this, self);
        handler->setHandOn(&handOn);
        handler->run();
        handler.reset();
        if (handOn.done) {
            return;
        }
    }
}

} // namespace ZARN
