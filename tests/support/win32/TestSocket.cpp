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
    timeval limit = {milliseconds / 1000, (milliseconds % 1000) * 1000};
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
