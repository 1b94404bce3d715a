/*
 * Implements the test client's socket calls with Winsock, waiting by select and building a socket
 * pair from a loopback connection. Nothing here starts Winsock, so that must have happened before
 * the first call. Errors come from WSAGetLastError, not errno.
 */
#include "support/TestSocket.h"

namespace ZARN::test {

int closeSocket(NativeSocket s) {
    return ::closesocket(s);
}

bool makeNonBlocking(NativeSocket s) {
    u_long nonBlocking = 1;
    return ::ioctlsocket(s, FIONBIO, &nonBlocking) == 0;
}

int lastSocketError() {
    return ::WSAGetLastError();
}

bool wouldBlock(int error) {
    // A non-blocking connect under way reports WSAEWOULDBLOCK here, where POSIX has EINPROGRESS.
    return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

bool isRefused(int error) {
    return error == WSAECONNREFUSED;
}

long sendSome(NativeSocket s, const char* data, std::size_t size) {
    int sent = ::send(s, data, static_cast<int>(size), 0); // Winsock raises no signal
    return sent == SOCKET_ERROR && wouldBlock(::WSAGetLastError()) ? 0 : sent;
}

int waitReadable(NativeSocket s, int milliseconds) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(s, &readable);
    // Split into seconds and microseconds: 1500 ms becomes 1 and 500000.
    timeval limit = {milliseconds / 1000, (milliseconds % 1000) * 1000};
    // Winsock ignores the first argument, so 0 does.
    int ready = ::select(0, &readable, nullptr, nullptr, &limit);
    return ready == SOCKET_ERROR ? -1 : ready;
}

// A connect that failed is told in the exception set, not the writable one.
int waitWritable(NativeSocket s, int milliseconds) {
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(s, &writable);
    FD_SET(s, &failed);
    timeval limit = {milliseconds / 1000, (milliseconds % 1000) * 1000};
    int ready = ::select(0, nullptr, &writable, &failed, &limit);
    return ready == SOCKET_ERROR ? -1 : ready;
}

} // namespace ZARN::test

namespace ZARN::test {

// Winsock has no socket pair: a connection to a listener of its own on 127.0.0.1.
bool makeSocketPair(NativeSocket& first, NativeSocket& second, int receiveBuffer) {
    // Set first, so that each failing return leaves both invalid.
    first = second = invalidSocket;
    SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) {
        return false;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    SOCKET client = INVALID_SOCKET;
    SOCKET accepted = INVALID_SOCKET;
    // The address has port 0, so bind picks a free one; getsockname then writes it into address,
    // which the connect below uses.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(listener, 1) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // Set before the connect, so that the connection starts with the window this buffer
        // allows.
        if (client != INVALID_SOCKET && receiveBuffer > 0) {
            ::setsockopt(client, SOL_SOCKET, SO_RCVBUF,
                         reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
        }
        if (client != INVALID_SOCKET &&
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // One thread can do both ends: the system completes the connection in the listener's
            // queue, so connect returns before accept is called.
            accepted = ::accept(listener, nullptr, nullptr);
        }
    }
    ::closesocket(listener);
    // An invalid accepted stands for a failure at any step above; client may exist by then and
    // must be closed.
    if (accepted == INVALID_SOCKET) {
        if (client != INVALID_SOCKET) {
            ::closesocket(client);
        }
        return false;
    }
    first = accepted;
    // The connecting end carries the receive buffer size, so it has to be second.
    second = client;
    return true;
}

} // namespace ZARN::test
