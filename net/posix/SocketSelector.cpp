/*
 * Waits with a single poll call until a socket of either set is ready or the limit passes, then
 * marks the result for each socket in its set.
 */
#include "net/SocketSelector.h"

#include "net/posix/PollTimeout.h"

#include <poll.h>

#include <cerrno>

namespace ZARN {

int SocketSelector::wait(Set& reads, Set& writes, long long microseconds) {
    // Reads come first, then writes, and n below runs through both in that order: with 3 reads,
    // the first write is entry 3.
    pollfd entries[2 * capacity];
    int count = 0;
    for (int i = 0; i < reads.count; ++i) {
        entries[count++] = {reads.sockets[i], POLLIN, 0};
    }
    for (int i = 0; i < writes.count; ++i) {
        entries[count++] = {writes.sockets[i], POLLOUT, 0};
    }
    int ready;
    do {
        ready = ::poll(entries, static_cast<nfds_t>(count), toPollTimeout(microseconds));
    } while (ready < 0 && errno == EINTR);
    // poll reports these without being asked. Counted as ready, they let the caller's next call on
    // the socket meet the error.
    const short failed = POLLERR | POLLHUP | POLLNVAL;
    int n = 0;
    for (int i = 0; i < reads.count; ++i, ++n) {
        reads.ready[i] = ready > 0 && (entries[n].revents & (POLLIN | failed)) != 0;
    }
    for (int i = 0; i < writes.count; ++i, ++n) {
        writes.ready[i] = ready > 0 && (entries[n].revents & (POLLOUT | failed)) != 0;
    }
    return ready < 0 ? -1 : ready;
}

} // namespace ZARN
