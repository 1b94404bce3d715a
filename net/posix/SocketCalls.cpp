#include "net/SocketCalls.h"

#include "net/posix/PollTimeout.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZARN {

int lastSocketError() {
    return errno;
}

bool isWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

bool isListeningSocketBroken(int error) {
    switch (error) {
    case EBADF:
    case ENOTSOCK:
    case EINVAL:
    case EFAULT:
    case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

bool isResourceShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

void describeSocketError(int error, char* text, std::size_t size) {
    // The GNU strerror_r may answer a static text instead of filling ours.
    const char* message = strerror_r(error, text, size);
    if (message != text) {
        std::snprintf(text, size, "%s", message);
    }
}

bool isAddressInUse(int error) {
    return error == EADDRINUSE;
}

int closeSocket(NativeSocket s) {
    return ::close(s);
}

int setNonBlocking(NativeSocket s, bool on) {
    int flags = fcntl(s, F_GETFL);
    if (flags < 0) {
        return -1;
    }
    return fcntl(s, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) < 0 ? -1 : 0;
}

const int sendHeldForClose = MSG_MORE;

long sendBytes(NativeSocket s, const void* data, std::size_t length, int flags) {
    return ::send(s, data, length, flags | MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool canSendFile() {
    return true;
}

namespace {

// sendfile has no MSG_NOSIGNAL: a peer that has gone would end the process with SIGPIPE. The
// signal stays blocked in every thread that has sent a file, so it can only be left pending,
// and it is taken away again after the failed call that raised it.
void blockBrokenPipeSignal() {
    static thread_local bool blocked = false;
    if (!blocked) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        blocked = pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
    }
}

void discardBrokenPipeSignal() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    timespec none = {0, 0};
    while (sigtimedwait(&set, nullptr, &none) == SIGPIPE) {
    }
}

// Head and bytes together fit here: copied, they cost one read and one send, where the cork,
// the head's send and sendfile cost three calls and a splice.
constexpr std::size_t smallAnswer = 8192;

// The small answer in one send. MSG_MORE holds it back as the cork does: the close sends it with
// its FIN. False when the file could not be read, for sendfile to try and tell why.
bool sendSmall(NativeSocket s, const void* head, std::size_t headLength, NativeFile file,
               uint64_t offset, std::size_t length, long& sent) {
    char answer[smallAnswer];
    if (headLength > 0) {
        std::memcpy(answer, head, headLength); // no head: head may be null
    }
    ssize_t read;
    do {
        read = ::pread(file, answer + headLength, length, static_cast<off_t>(offset));
    } while (read < 0 && errno == EINTR);
    if (read < 0) {
        return false;
    }
    std::size_t total = headLength + static_cast<std::size_t>(read);
    if (total == 0) {
        sent = 0; // the file ends here
        return true;
    }
    sent = ::send(s, answer, total, MSG_NOSIGNAL | MSG_MORE);
    return true;
}

} // namespace

long sendFileBytes(NativeSocket s, const void* head, std::size_t headLength, NativeFile file,
                   uint64_t offset, std::size_t length) {
    long smallSent = 0;
    if (headLength + length <= smallAnswer &&
        sendSmall(s, head, headLength, file, offset, length, smallSent)) {
        return smallSent;
    }
    long headSent = 0;
    if (headLength > 0) {
        if (length > 0) {
            // Corked, the head waits for the file's bytes (even with TCP_NODELAY), and the last
            // bytes wait for the close, which sends them with its FIN: a small file's answer
            // is one segment, as a peer that corks sends it.
            int on = 1;
            ::setsockopt(s, IPPROTO_TCP, TCP_CORK, &on, sizeof on);
        }
        headSent = ::send(s, head, headLength, MSG_NOSIGNAL);
        if (headSent < 0 || static_cast<std::size_t>(headSent) < headLength || length == 0) {
            return headSent;
        }
    }
    blockBrokenPipeSignal();
    off_t at = static_cast<off_t>(offset);
    ssize_t sent = ::sendfile(s, file, &at, length);
    if (sent < 0 && errno == EPIPE) {
        int error = errno;
        discardBrokenPipeSignal();
        errno = error;
    }
    if (sent < 0) {
        // The head went; the error shows again on the next call.
        return headSent > 0 ? headSent : -1;
    }
    return headSent + static_cast<long>(sent);
}

long receiveBytes(NativeSocket s, void* data, std::size_t length) {
    ssize_t received;
    do {
        received = ::recv(s, data, length, MSG_DONTWAIT);
    } while (received < 0 && errno == EINTR);
    return received;
}

// A socket accepted on Linux does not take the listening socket's O_NONBLOCK by itself.
NativeSocket acceptConnection(NativeSocket s, sockaddr_storage& peer, bool nonBlocking) {
    socklen_t length = sizeof peer;
    return ::accept4(s, reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0));
}

// poll, not select: descriptors above FD_SETSIZE must not overrun an fd_set.
int waitSocket(NativeSocket s, bool forWrite, long long microseconds) {
    pollfd entry = {s, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, toPollTimeout(microseconds));
    } while (ready < 0 && errno == EINTR);
    if (ready > 0 && (entry.revents & POLLNVAL) != 0) {
        return -1;
    }
    // Errors and hang-ups count as ready: the following call reports them.
    return ready;
}

void formatAddress(const in6_addr& address, char (&text)[46]) {
    if (inet_ntop(AF_INET6, &address, text, sizeof text) == nullptr) {
        std::snprintf(text, sizeof text, "::");
    }
}

int setIPv6Only(NativeSocket s, bool on) {
    int value = on ? 1 : 0;
    return ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &value, sizeof value);
}

} // namespace ZARN
