#pragma once
#include "net/ReadinessWait.h"
#include "net/SocketStream.h"
#include "server/ServerContext.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ZARN {

// A connection taken whose request is to be answered now: its head is complete (or its client
// closed, or the head outgrew the read-ahead, or its time is up).
struct Arrival {
    std::unique_ptr<SocketStream> connection;
    uint64_t acceptedAt;                                // on monotonicMilliseconds' clock
    std::shared_ptr<const ConnectionSettings> settings; // the owner's, as at its round of accepts
};

// The connections accepted whose request head has not come whole yet, waiting in one readiness
// wait with the listening sockets, without a thread each. At most capacity connections wait at
// once, counting those that left with a complete head and still wait for a handler (the
// owner's count): when one more comes, the longest waiting one of the client (an IPv6 client
// by its /64) that has the most waiting is closed to make room. Each waits at most the head
// time from its accept; then it leaves as if complete, and its handler ends it. Only one thread
// at a time uses a room, but raise.
class WaitingRoom {
public:
    static constexpr int mostListening = 2; // an IPv4 and an IPv6 socket

    // listening: count sockets (at most mostListening), non-blocking, which outlive the room.
    // owner gives the connections of each round of accepts its settings.
    WaitingRoom(SocketStream* const* listening, int count, int capacity,
                std::shared_ptr<ContextLink> owner);
    ~WaitingRoom();
    WaitingRoom(const WaitingRoom&) = delete;
    WaitingRoom& operator=(const WaitingRoom&) = delete;

    // One wait on the listening sockets and the waiting connections: accepts what waits (as
    // long as fewer than capacity wait with those outside), reads what came, and appends what is
    // to be answered now to ready. outside: how many that left still wait for a handler.
    // Returns at once once raised. Throws InvalidSocketException when a listening socket broke.
    void wait(std::vector<Arrival>& ready, int outside);
    // Ends every wait, at once and for good; from any thread.
    void raise() { readiness.raise(); }
    // Hands out every connection still waiting, oldest first.
    void releaseAll(std::vector<Arrival>& out);
    // How many connections wait for their head; from any thread.
    int waitingCount() const { return count.load(std::memory_order_relaxed); }
    // Whether an accept failed for lack of descriptors or buffers since the last call.
    bool takeShortage() {
        bool seen = shortage;
        shortage = false;
        return seen;
    }

    // Whether data, as a connection's first bytes, holds a whole request head: lines end at an
    // LF that follows a CR of the same line or after 1023 bytes, and the head at an empty line,
    // or after maxLines lines.
    static bool headComplete(const char* data, int length, int maxLines);
    // The text a client's connections are counted under: the address, or an IPv6 address's /64.
    static std::string clientOf(SocketStream& connection);

private:
    struct Client;
    // Owned by the room's lists from enter until leave hands it back.
    struct Waiting {
        std::unique_ptr<SocketStream> connection;
        uint64_t acceptedAt;
        Client* client;
        Waiting* older = nullptr; // in the room, by accept
        Waiting* newer = nullptr;
        Waiting* olderOfClient = nullptr;
        Waiting* newerOfClient = nullptr;
        std::shared_ptr<const ConnectionSettings> settings;
    };
    struct Client {
        std::string name;
        int count = 0;
        Waiting* oldest = nullptr;
        Waiting* newest = nullptr;
    };

    void acceptFrom(SocketStream& listening, std::vector<Arrival>& ready, int outside);
    // Takes in what came on w's connection; when it is to be answered now, w departs.
    void readInto(Waiting* w, std::vector<Arrival>& ready);
    // Takes w out of the room and hands it to ready as an arrival.
    void depart(Waiting* w, std::vector<Arrival>& ready);
    // Whether a connection that took in came bytes (as takeMoreInput answers) is due now.
    bool dueNow(SocketStream& connection, int came) const;
    void enter(std::unique_ptr<SocketStream> connection, uint64_t acceptedAt,
               std::shared_ptr<const ConnectionSettings> settings);
    // Takes w out of the wait and the lists; w's owner then is the caller.
    std::unique_ptr<Waiting> leave(Waiting* w);
    void evictOne();
    void setListening(bool on);

    SocketStream* listening[mostListening] = {};
    const int listeningCount;
    const int capacity;
    const std::shared_ptr<ContextLink> owner;
    const uint64_t headTimeout;
    const int maxHeadLines;
    ReadinessWait readiness;
    Waiting* oldest = nullptr;
    Waiting* newest = nullptr;
    std::atomic<int> count{0}; // written by the room's thread only
    bool listeningOn = true;
    bool shortage = false;
    std::unordered_map<std::string, Client> clients;
};

} // namespace ZARN
