#pragma once
#include "net/SocketStream.h"
#include "server/ServerContext.h"
#include "server/WaitingRoom.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace ZARN {

class HTTPCommunicator;

// The threads that take a listener's connections and answer them. One thread at a time leads:
// it waits in the waiting room (the listening sockets and every connection whose head has not
// come whole) and answers the first connection that is due itself, keeping the lead until that
// connection would make it wait (the hand-on then gives the lead to an idle thread, or a new
// one; an answer's long work, a transfer of more than a piece or a folder's listing, hands on
// as a wait does). Where callsHelpers, a thread that takes a due connection while another is
// due also calls one more thread (an idle one, or a new one), which does the same as it takes
// its own: threads join one at a time while due connections wait, so that they are answered
// side by side. A thread that has answered one takes the next due one before it waits again.
// Handlers are made only for due connections, at most maxHandlers at once, and, once half of them
// are busy, at most maxHandlersPerAddress for one client address; a due connection beyond them
// waits in line until a handler ends (its thread then takes it). Idle threads beyond keptThreads
// end after idleSeconds.
//
// What changes, and who may change it (all under lock unless said):
//   state        | set by                                   | cleared by
//   leaderTaken  | a thread taking the lead; the hand-on    | the leader, handing on or ending
//                |   when it makes a thread for it          |
//   room         | the leader only (no lock)                | the leader, or the thread that
//                |                                          |   drains it at the end
//   due          | the leader (from the room)               | any thread making a handler
//   idle         | a thread as it waits, and as it wakes    |
//   calls        | callHelper, waking an idle thread        | the thread woken
//   starting     | startThread, for a helper                | that thread at work, or its failure
//   threads      | startThread                              | a thread as it ends
//   ending       | end, once                                | never
//   drained      | whoever holds the lead once ending is set| never
class AcceptCrew {
public:
    static constexpr int keptThreads = 4;
    static constexpr int idleSeconds = 30;
    // Whether a thread that takes a due connection while another is due calls one more thread
    // for it (callHelper); else the others wait for it, or for the thread it hands the lead on
    // to at its first wait. Per system, as measured (bench/): where an answer's system calls
    // are slow (Windows), answers side by side gain more than the wake-ups cost; where they are
    // quick (Linux), one thread answers a burst at about half the CPU of a crew.
    static const bool callsHelpers;

    AcceptCrew(SocketStream* const* sockets, int count, const std::shared_ptr<ContextLink>& owner,
               const ServerLimits& limits);
    AcceptCrew(const AcceptCrew&) = delete;
    AcceptCrew& operator=(const AcceptCrew&) = delete;

    // On the listener's thread: sets the first thread to work and waits until the crew is
    // stopped or a listening socket broke, and then until no thread waits in the room or for
    // work. Answers whether a socket broke (and no stop was asked for).
    bool oversee(const std::shared_ptr<AcceptCrew>& self);
    // Ends the crew's waits for good; from any thread.
    void end(bool socketBroke);
    // The body of every thread of the crew; self keeps the crew alive.
    void work(const std::shared_ptr<AcceptCrew>& self, bool leading);
    // How many connections wait in the room for their head; from any thread.
    int waitingCount() const { return room.waitingCount(); }

private:
    class LeadHandOn;

    bool addThread(const std::shared_ptr<AcceptCrew>& self, bool leading);
    bool startThread(const std::shared_ptr<AcceptCrew>& self, bool leading); // under lock
    // With the lead held: waits in the room and answers until the lead goes on or the end.
    void lead(const std::shared_ptr<AcceptCrew>& self);
    // Under lock: a handler for the first due connection that may be answered now, or null.
    std::unique_ptr<HTTPCommunicator> takeDue();
    bool hasDue() const;
    // Under lock, by a thread that has taken a due connection: calls one more thread (idle or
    // new) when another may be answered now, unless one is already on its way.
    void callHelper(const std::shared_ptr<AcceptCrew>& self);
    // Under lock, with the lead held, once ending: every waiting connection gets a thread.
    void drain();
    bool mayAnswer(SocketStream& connection) const;

    std::shared_ptr<ContextLink> owner;
    const int maxHandlers;
    const int maxHandlersPerAddress;
    WaitingRoom room;

    mutable std::mutex lock;
    std::condition_variable wakeup;  // idle threads wait here
    std::condition_variable settled; // the listener's thread waits here
    std::deque<Arrival> due;
    std::atomic<int> dueCount{0};
    std::atomic<bool> ending{false};
    bool shortageLogged = false; // the log said the accepts are paused; the leader's only
    bool broken = false;
    bool drained = false;
    bool leaderTaken = false;
    int idle = 0;
    int threads = 0;
    int calls = 0;    // idle threads woken for a due connection, not yet awake
    int starting = 0; // threads made for a due connection, not yet at work
};

} // namespace ZARN
