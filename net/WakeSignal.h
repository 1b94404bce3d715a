#pragma once
#include "core/Object.h"

#include "net/NativeTypes.h"

namespace ZARN {

// A signal that a thread waiting for a socket can be woken by: raised once, it stays raised,
// so every wait that comes later sees it too. Waiting costs nothing while nothing happens: no
// time-out, no polling.
class WakeSignal : public Object {
public:
    // Throws InvalidSocketException "Failed to create a socket" with the system's error code
    // when the system has no descriptor for it.
    WakeSignal();
    ~WakeSignal() override;
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // May be called from any thread, any number of times.
    void raise();

    // The most sockets one wait takes: with the signal, they fit the 64 of one select's set.
    static constexpr int maxSockets = 62;
    // What a wait with a time limit answers when the time passed first.
    static constexpr int timedOut = -2;

    // Waits until one of count sockets (1 to maxSockets) is readable (a connection waits on a
    // listening socket, a request on a connection) or the signal is raised, for at most
    // milliseconds when that is not negative: answers 1 + the index of the first of them that
    // is readable, 0 for the signal (also when a socket is readable too), timedOut when the time
    // passed, -1 when the wait itself failed. Any number of threads may wait at once.
    int waitReadable(const NativeSocket* sockets, int count, long long milliseconds = -1);

private:
    // The descriptor the signal is read through, and the one it is raised through (the same
    // where one descriptor does both).
    NativeSocket readEnd;
    NativeSocket writeEnd;
};

} // namespace ZARN
