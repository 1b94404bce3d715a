#include "net/WakeSignal.h"

#include "core/Exception.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace ZARN {

// An eventfd that is written once and never read: it stays readable from then on.
WakeSignal::WakeSignal() : readEnd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), writeEnd(readEnd) {
    if (readEnd < 0) {
        throw InvalidSocketException("Failed to create a socket", errno);
    }
}

WakeSignal::~WakeSignal() {
    ::close(readEnd);
}

void WakeSignal::raise() {
    uint64_t one = 1;
    // Fails only once the counter is near its end, when the signal is raised anyway.
    [[maybe_unused]] ssize_t written = ::write(writeEnd, &one, sizeof one);
}

int WakeSignal::waitReadable(const NativeSocket* sockets, int count, long long milliseconds) {
    if (count < 1 || count > maxSockets) {
        return -1;
    }
    pollfd entries[1 + maxSockets] = {{readEnd, POLLIN, 0}};
    for (int i = 0; i < count; ++i) {
        entries[1 + i] = {sockets[i], POLLIN, 0};
    }
    int timeout = milliseconds < 0 ? -1 : static_cast<int>(std::min(milliseconds, 1LL << 30));
    int ready;
    do {
        ready = ::poll(entries, static_cast<nfds_t>(count) + 1, timeout);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) {
        return -1;
    }
    if (ready == 0) {
        return timedOut;
    }
    if (entries[0].revents != 0) {
        return 0;
    }
    // Errors and hang-ups of a socket count as readable: the accept that follows reports them.
    for (int i = 0; i < count; ++i) {
        if ((entries[1 + i].revents & POLLNVAL) != 0) {
            return -1;
        }
        if (entries[1 + i].revents != 0) {
            return 1 + i;
        }
    }
    return -1;
}

} // namespace ZARN
