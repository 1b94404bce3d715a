#include "server/WaitingRoom.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "net/SocketCalls.h"
#include "system/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace ZARN {

namespace {

// The key of a listening socket in the wait: its index, as a pointer no connection has.
void* listeningKey(int index) {
    static char marks[WaitingRoom::mostListening];
    return &marks[index];
}

} // namespace

WaitingRoom::WaitingRoom(SocketStream* const* sockets, int socketCount, int roomCapacity,
                         std::shared_ptr<ContextLink> link)
    : listeningCount(socketCount), capacity(roomCapacity), owner(std::move(link)),
      headTimeout(
          static_cast<uint64_t>(owner->connectionSettings().limits.headTimeoutMilliseconds)),
      maxHeadLines(owner->connectionSettings().limits.maxHeadLines) {
    for (int i = 0; i < socketCount && i < mostListening; ++i) {
        listening[i] = sockets[i];
        if (!readiness.add(sockets[i]->getSocket(), listeningKey(i))) {
            throw InvalidSocketException("Failed to create a socket", lastSocketError());
        }
    }
}

WaitingRoom::~WaitingRoom() {
    while (oldest != nullptr) {
        leave(oldest);
    }
}

bool WaitingRoom::headComplete(const char* data, int length, int maxLines) {
    constexpr int longestLine = 1023;
    int lines = 0;
    int lineLength = 0;
    bool sawCarriageReturn = false;
    for (int i = 0; i < length;) {
        // Up to the line's end, or its longest length.
        int run = std::min(length - i, longestLine - lineLength);
        int end = headLineEnd(data + i, run, sawCarriageReturn);
        if (end > 0) {
            run = end;
        }
        i += run;
        lineLength += run;
        if (end == 0 && lineLength < longestLine) {
            return false; // all that came, in a line not yet ended
        }
        if (end > 0 && lineLength == 2) {
            return true; // the empty line
        }
        if (++lines == maxLines) {
            return true;
        }
        lineLength = 0;
        sawCarriageReturn = false;
    }
    return false;
}

std::string WaitingRoom::clientOf(SocketStream& connection) {
    const sockaddr_storage& storage = connection.getPeer().getStorage();
    if (storage.ss_family == AF_INET6) {
        const auto* six = reinterpret_cast<const sockaddr_in6*>(&storage);
        const unsigned char* bytes = six->sin6_addr.s6_addr;
        static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::memcmp(bytes, mapped, sizeof mapped) != 0) {
            return std::string("6:") + std::string(reinterpret_cast<const char*>(bytes), 8);
        }
    }
    return connection.getPeer().getHostAddress();
}

bool WaitingRoom::dueNow(SocketStream& connection, int came) const {
    if (came == 0) {
        return true; // the client's end, or a failure: answered as the handler finds it
    }
    int length = connection.bufferedLength();
    return length == SocketStream::readAheadSize ||
           (came > 0 && headComplete(connection.bufferedBytes(), length, maxHeadLines));
}

void WaitingRoom::setListening(bool on) {
    if (on == listeningOn) {
        return;
    }
    listeningOn = on;
    for (int i = 0; i < listeningCount; ++i) {
        readiness.pause(listening[i]->getSocket(), listeningKey(i), !on);
    }
}

void WaitingRoom::wait(std::vector<Arrival>& ready, int outside) {
    // A room full of complete heads waiting for handlers takes no more until some leave; the
    // look again comes after a moment, since no wake tells of a handler's end here.
    bool full = count + outside >= capacity && count == 0;
    setListening(!full);
    long long timeout = -1;
    uint64_t now = monotonicMilliseconds();
    if (oldest != nullptr) {
        uint64_t due = oldest->acceptedAt + headTimeout;
        timeout = due > now ? static_cast<long long>(due - now) : 0;
    }
    if (full && (timeout < 0 || timeout > 10)) {
        timeout = 10;
    }
    void* keys[256];
    int found = readiness.wait(keys, 256, timeout);
    if (found == ReadinessWait::raised) {
        return;
    }
    if (found == ReadinessWait::failed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    // The waiting connections' reports first: a newcomer may close one of them to make room,
    // and a report of it taken after that would name a connection that is gone.
    bool accepting[mostListening] = {};
    for (int i = 0; i < found; ++i) {
        int socket = -1;
        for (int j = 0; j < listeningCount; ++j) {
            if (keys[i] == listeningKey(j)) {
                socket = j;
            }
        }
        if (socket >= 0) {
            accepting[socket] = true;
        } else {
            readInto(static_cast<Waiting*>(keys[i]), ready);
        }
    }
    for (int j = 0; j < listeningCount; ++j) {
        if (accepting[j]) {
            acceptFrom(*listening[j], ready, outside);
        }
    }
    now = monotonicMilliseconds();
    while (oldest != nullptr && oldest->acceptedAt + headTimeout <= now) {
        depart(oldest, ready);
    }
}

// Whatever fails about one connection (reset before it was taken, no memory) closes that
// connection only. A connection is accepted only once the socket says one waits: an accept
// with none waiting holds a descriptor for a moment all the same. The connections of one round
// share the owner's settings, asked once after its first accept.
void WaitingRoom::acceptFrom(SocketStream& from, std::vector<Arrival>& ready, int outside) {
    std::shared_ptr<const ConnectionSettings> settings;
    for (int taken = 0; taken < 64; ++taken) {
        if (count == 0 && outside + static_cast<int>(ready.size()) >= capacity) {
            return; // every place holds a complete head: the rest wait in the backlog
        }
        InetAddress peer;
        std::unique_ptr<SocketStream> connection;
        try {
            connection.reset(from.acceptWaiting(peer));
            if (connection == nullptr) {
                return; // none waits
            }
        } catch (const InvalidSocketException& e) {
            if (isListeningSocketBroken(e.getCode())) {
                throw;
            }
            if (isResourceShortage(e.getCode())) {
                // Out of descriptors or buffers: pause a moment instead of spinning on a
                // socket that stays readable.
                shortage = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return;
        } catch (...) {
            return;
        }
        uint64_t acceptedAt = monotonicMilliseconds();
        bool entered = false;
        try {
            if (settings == nullptr) {
                settings = std::make_shared<const ConnectionSettings>(owner->connectionSettings());
            }
            connection->setNonBlocking(true);
            if (dueNow(*connection, connection->takeMoreInput())) {
                // came with its request
                ready.push_back(Arrival{std::move(connection), acceptedAt, settings});
            } else {
                enter(std::move(connection), acceptedAt, settings);
                entered = true;
            }
        } catch (...) {
            trace("HTTPListener: no room for a connection, closed it\r\n");
            continue;
        }
        // Only a newcomer makes room, and never by its own place.
        if (count > (entered ? 1 : 0) &&
            count + outside + static_cast<int>(ready.size()) > capacity) {
            evictOne();
        }
    }
}

void WaitingRoom::readInto(Waiting* w, std::vector<Arrival>& ready) {
    if (dueNow(*w->connection, w->connection->takeMoreInput())) {
        depart(w, ready);
    }
}

void WaitingRoom::depart(Waiting* w, std::vector<Arrival>& ready) {
    std::unique_ptr<Waiting> left = leave(w);
    ready.push_back(Arrival{std::move(left->connection), left->acceptedAt, left->settings});
}

void WaitingRoom::enter(std::unique_ptr<SocketStream> connection, uint64_t acceptedAt,
                        std::shared_ptr<const ConnectionSettings> settings) {
    std::string name = clientOf(*connection);
    const NativeSocket socket = connection->getSocket();
    auto entering =
        std::make_unique<Waiting>(Waiting{std::move(connection), acceptedAt, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, std::move(settings)});
    if (!readiness.add(socket, entering.get())) {
        throw InvalidSocketException("Failed to create a socket", lastSocketError());
    }
    Waiting* w = entering.release();
    Client& client = clients[name];
    if (client.name.empty()) {
        client.name = name;
    }
    w->client = &client;
    w->older = newest;
    if (newest != nullptr) {
        newest->newer = w;
    } else {
        oldest = w;
    }
    newest = w;
    w->olderOfClient = client.newest;
    if (client.newest != nullptr) {
        client.newest->newerOfClient = w;
    } else {
        client.oldest = w;
    }
    client.newest = w;
    ++client.count;
    ++count;
}

std::unique_ptr<WaitingRoom::Waiting> WaitingRoom::leave(Waiting* w) {
    readiness.remove(w->connection->getSocket());
    (w->older != nullptr ? w->older->newer : oldest) = w->newer;
    (w->newer != nullptr ? w->newer->older : newest) = w->older;
    Client* client = w->client;
    (w->olderOfClient != nullptr ? w->olderOfClient->newerOfClient : client->oldest) =
        w->newerOfClient;
    (w->newerOfClient != nullptr ? w->newerOfClient->olderOfClient : client->newest) =
        w->olderOfClient;
    --count;
    if (--client->count == 0) {
        std::string name = client->name;
        clients.erase(name);
    }
    return std::unique_ptr<Waiting>(w);
}

void WaitingRoom::evictOne() {
    Client* busiest = nullptr;
    for (auto& entry : clients) {
        Client& client = entry.second;
        if (busiest == nullptr || client.count > busiest->count ||
            (client.count == busiest->count &&
             client.oldest->acceptedAt < busiest->oldest->acceptedAt)) {
            busiest = &client;
        }
    }
    Waiting* w = busiest->oldest;
    trace("HTTPListener: the room is full, closed the longest waiting connection of the busiest "
          "client\r\n");
    leave(w); // and closes its connection, unanswered
}

void WaitingRoom::releaseAll(std::vector<Arrival>& out) {
    while (oldest != nullptr) {
        depart(oldest, out);
    }
}

} // namespace ZARN
