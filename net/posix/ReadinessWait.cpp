/*
 * Waits for many sockets at once through one epoll instance, which also holds an eventfd as the
 * wake signal. Sockets are registered with a key of the caller's, and wait hands back the keys of
 * those that are ready. The signal is registered with a null key, which is how wait tells it from
 * a socket.
 */
#include "net/ReadinessWait.h"

#include "core/Exception.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace ZARN {

// epoll's cost does not grow with the sockets it holds.
const int ReadinessWait::suitedCount = 10000;

// The signal is an eventfd written once and never read, so that it stays readable.
struct ReadinessWait::State {
    int poll = -1;
    int signal = -1;
};

ReadinessWait::ReadinessWait() : state(new State) {
    state->poll = ::epoll_create1(EPOLL_CLOEXEC);
    if (state->poll < 0) {
        throw InvalidSocketException("Failed to create a socket", errno);
    }
    state->signal = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event event = {};
    event.events = EPOLLIN;
    event.data.ptr = nullptr;
    if (state->signal < 0 || ::epoll_ctl(state->poll, EPOLL_CTL_ADD, state->signal, &event) != 0) {
        // Kept before the closes below, which may change errno.
        int error = errno;
        if (state->signal >= 0) {
            ::close(state->signal);
        }
        ::close(state->poll);
        throw InvalidSocketException("Failed to create a socket", error);
    }
}

ReadinessWait::~ReadinessWait() {
    ::close(state->signal);
    ::close(state->poll);
}

// False when epoll refuses the socket, for example because it is already registered. The key must
// not be null: wait would take it for the signal.
bool ReadinessWait::add(NativeSocket socket, void* key) {
    epoll_event event = {};
    // Without EPOLLET a socket is reported again at each wait while it has unread data. EPOLLRDHUP
    // also reports a peer that has shut down its sending side.
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.ptr = key;
    return ::epoll_ctl(state->poll, EPOLL_CTL_ADD, socket, &event) == 0;
}

void ReadinessWait::remove(NativeSocket socket) {
    epoll_event event = {};
    ::epoll_ctl(state->poll, EPOLL_CTL_DEL, socket, &event);
}

void ReadinessWait::pause(NativeSocket socket, void* key, bool paused) {
    epoll_event event = {};
    // The socket stays registered with its key. epoll reports errors and full hang-ups even when
    // no events are asked for, so wait can still return a paused socket.
    event.events = paused ? 0 : EPOLLIN | EPOLLRDHUP;
    event.data.ptr = key;
    ::epoll_ctl(state->poll, EPOLL_CTL_MOD, socket, &event);
}

void ReadinessWait::raise() {
    uint64_t one = 1;
    // Fails only once the counter is near its end, when the signal is raised anyway.
    [[maybe_unused]] ssize_t written = ::write(state->signal, &one, sizeof one);
}

int ReadinessWait::wait(void** keys, int max, long long milliseconds) {
    constexpr int batch = 64;
    epoll_event events[batch];
    // The cap of 1073741824 ms, about 12 days, keeps the value within an int.
    int timeout = milliseconds < 0 ? -1 : static_cast<int>(std::min(milliseconds, 1LL << 30));
    int ready;
    do {
        ready = ::epoll_wait(state->poll, events, std::min(max, batch), timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return failed;
    }
    int stored = 0;
    for (int i = 0; i < ready; ++i) {
        if (events[i].data.ptr == nullptr) {
            // Keys already stored in this pass are not counted for the caller. Their sockets stay
            // ready, so a later wait can report them again.
            return raised;
        }
        keys[stored++] = events[i].data.ptr;
    }
    return stored;
}

} // namespace ZARN
