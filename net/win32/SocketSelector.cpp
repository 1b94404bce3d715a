/*
 * Waits with select until a socket of either set is ready or the limit passes, then marks the
 * result for each socket in its set.
 */
#include "net/SocketSelector.h"

#include "net/win32/SelectTimeout.h"

namespace ZARN {

int SocketSelector::wait(Set& reads, Set& writes, long long microseconds) {
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    for (int i = 0; i < reads.count; ++i) {
        FD_SET(reads.sockets[i], &readable);
    }
    for (int i = 0; i < writes.count; ++i) {
        FD_SET(writes.sockets[i], &writable);
    }
    timeval limit;
    // Winsock ignores the first argument. On success select leaves only the ready sockets in the
    // sets.
    int ready = ::select(capacity, &readable, &writable, nullptr, toTimeval(microseconds, limit));
    for (int i = 0; i < reads.count; ++i) {
        // The test of ready comes first because the sets tell nothing after a failure; every mark
        // is then false.
        reads.ready[i] = ready > 0 && FD_ISSET(reads.sockets[i], &readable);
    }
    for (int i = 0; i < writes.count; ++i) {
        writes.ready[i] = ready > 0 && FD_ISSET(writes.sockets[i], &writable);
    }
    return ready == SOCKET_ERROR ? -1 : ready;
}

} // namespace ZARN
