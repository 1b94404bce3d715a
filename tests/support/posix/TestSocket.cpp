/*
 * Implements the test client's socket calls with poll, fcntl and MSG_NOSIGNAL. Failures leave
 * their reason in errno, which lastSocketError hands on, so it must be read before another call
 * changes it.
 */
#include "support/TestSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace ZARN::test {

namespace {

int waitFor(NativeSocket s, short events, int milliseconds) {
    pollfd entry = {s, events, 0};
    int ready;
    // A signal can interrupt poll; the wait then starts again with the full limit.
    do {
        ready = ::poll(&entry, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    // With one entry, poll answers 0 or 1. Errors and hang-ups count as ready too, so a failed
    // connect ends the wait.
    return ready < 0 ? -1 : ready;
}

} // namespace

int closeSocket(NativeSocket s) {
    return ::close(s);
}

bool makeNonBlocking(NativeSocket s) {
    int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

int lastSocketError() {
    return errno;
}

bool wouldBlock(int error) {
    // EINPROGRESS comes from a connect under way, the other two from a full send buffer.
    return error == EINPROGRESS || error == EAGAIN || error == EWOULDBLOCK;
}

bool isRefused(int error) {
    return error == ECONNREFUSED;
}

long sendSome(NativeSocket s, const char* data, std::size_t size) {
    long sent = ::send(s, data, size, MSG_NOSIGNAL);
    return sent < 0 && wouldBlock(errno) ? 0 : sent;
}

int waitReadable(NativeSocket s, int milliseconds) {
    return waitFor(s, POLLIN, milliseconds);
}

int waitWritable(NativeSocket s, int milliseconds) {
    return waitFor(s, POLLOUT, milliseconds);
}

bool makeSocketPair(NativeSocket& first, NativeSocket& second, int receiveBuffer) {
    int ends[2];
    // Set first, so that the early return leaves both invalid.
    first = second = invalidSocket;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        return false;
    }
    if (receiveBuffer > 0) {
        ::setsockopt(ends[1], SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    first = ends[0];
    second = ends[1];
    return true;
}

} // namespace ZARN::test
