#pragma once
#include "core/Object.h"

#include "net/NativeTypes.h"

#include <memory>

namespace ZARN {

// One wait for the readiness to read of any number of sockets (epoll on Linux, WSAPoll on
// Windows) and of a signal that, raised once, stays raised. Each socket is added with a key that
// the wait hands back when it is readable (or has failed, or its peer has closed). Level
// triggered: a socket stays ready until what is there is read. Add, remove, pause and wait
// belong to one thread at a time; raise may come from any thread.
class ReadinessWait : public Object {
public:
    // Throws InvalidSocketException "Failed to create a socket" with the system's error code.
    ReadinessWait();
    ~ReadinessWait() override;
    ReadinessWait(const ReadinessWait&) = delete;
    ReadinessWait& operator=(const ReadinessWait&) = delete;

    // False when the system refuses (out of memory, not a socket). key must not be null.
    bool add(NativeSocket socket, void* key);
    void remove(NativeSocket socket);
    // A paused socket is kept but not waited for until it is resumed.
    void pause(NativeSocket socket, void* key, bool paused);
    void raise();

    // How many sockets one wait serves well here.
    static const int suitedCount;

    static constexpr int raised = -1;
    static constexpr int failed = -2;
    // Waits at most milliseconds (none when negative) and stores up to max keys of ready
    // sockets in keys: answers how many (0 when the time passed), raised once the signal is
    // raised, failed when the wait itself failed.
    int wait(void** keys, int max, long long milliseconds);

private:
    struct State;
    std::unique_ptr<State> state;
};

} // namespace ZARN
