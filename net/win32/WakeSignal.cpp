/*
 * Lets a thread wait for several sockets while another can end that wait by raising a signal. Both
 * ends of the signal are the same datagram socket, which waitReadable puts into select beside the
 * caller's sockets. Since the signal is never taken back, waits after a raise return at once.
 */
#include "net/WakeSignal.h"

#include "core/Exception.h"

#include <algorithm>

namespace ZARN {

namespace {

// Takes the error before closesocket can replace it. The socket is closed here because the
// destructor does not run when the constructor throws.
[[noreturn]] void failed(SOCKET s) {
    int error = WSAGetLastError();
    if (s != INVALID_SOCKET) {
        ::closesocket(s);
    }
    throw InvalidSocketException("Failed to create a socket", error);
}

} // namespace

// select waits for sockets only, so the signal is a datagram socket on the loopback address
// that sends to itself: the datagram is never read, and the socket stays readable from then on.
WakeSignal::WakeSignal() : readEnd(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)), writeEnd(readEnd) {
    if (readEnd == INVALID_SOCKET) {
        failed(readEnd);
    }
    sockaddr_in self = {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose. getsockname then fills in the chosen port, which connect
    // needs to aim the socket at itself.
    self.sin_port = 0;
    int length = sizeof self;
    if (::bind(readEnd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(readEnd, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::connect(readEnd, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        failed(readEnd);
    }
    u_long nonBlocking = 1;
    ::ioctlsocket(readEnd, FIONBIO, &nonBlocking);
}

WakeSignal::~WakeSignal() {
    ::closesocket(readEnd);
}

void WakeSignal::raise() {
    char one = 1;
    ::send(writeEnd, &one, 1, 0);
}

// Gives 0 for the signal, 1 + i for sockets[i], timedOut when the limit passes and -1 on failure
// or a count out of range. Negative milliseconds mean no limit.
int WakeSignal::waitReadable(const NativeSocket* sockets, int count, long long milliseconds) {
    if (count < 1 || count > maxSockets) {
        return -1;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(readEnd, &readable);
    fd_set failures;
    FD_ZERO(&failures);
    for (int i = 0; i < count; ++i) {
        FD_SET(sockets[i], &readable);
        FD_SET(sockets[i], &failures);
    }
    timeval limit = {};
    if (milliseconds >= 0) {
        long long bounded = std::min(milliseconds, 1LL << 30);
        // 2500 ms become 2 seconds and 500000 microseconds.
        limit.tv_sec = static_cast<long>(bounded / 1000);
        limit.tv_usec = static_cast<long>(bounded % 1000) * 1000;
    }
    int ready = ::select(0, &readable, nullptr, &failures, milliseconds >= 0 ? &limit : nullptr);
    if (ready == SOCKET_ERROR) {
        return -1;
    }
    if (ready == 0) {
        return timedOut;
    }
    // The signal is looked at first, so it wins over sockets that are ready at the same time.
    if (FD_ISSET(readEnd, &readable)) {
        return 0;
    }
    // Among several ready sockets the lowest index is reported; the others stay ready for the next
    // call.
    for (int i = 0; i < count; ++i) {
        if (FD_ISSET(sockets[i], &readable) || FD_ISSET(sockets[i], &failures)) {
            return 1 + i;
        }
    }
    return -1;
}

} // namespace ZARN
