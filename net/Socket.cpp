#include "net/Socket.h"

#include "core/Exception.h"
#include "net/SocketCalls.h"

#include <cstring>

namespace ZARN {

Socket::Socket(int addressFamily, int socketType, int socketProtocol)
    : family(addressFamily), type(socketType), protocol(socketProtocol),
      descriptor(::socket(addressFamily, socketType, socketProtocol)) {
    if (descriptor == invalidSocket) {
        throw InvalidSocketException("Failed to create a socket", lastSocketError());
    }
}

Socket::Socket(NativeSocket accepted, bool acceptedNonBlocking)
    : family(AF_INET), type(SOCK_STREAM), protocol(IPPROTO_TCP), descriptor(accepted),
      nonBlocking(acceptedNonBlocking) {}

Socket::~Socket() {
    close();
}

NativeSocket Socket::getSocket() const {
    if (descriptor == invalidSocket) {
        throw InvalidSocketException("Socket::getSocket,1,InvalidSocket", 0);
    }
    return descriptor;
}

void Socket::close() {
    if (descriptor != invalidSocket) {
        closeSocket(descriptor);
        descriptor = invalidSocket;
    }
}

int Socket::bind(const InetAddress& address) {
    const sockaddr_in& a = address.getAddress();
    return ::bind(getSocket(), reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

int Socket::listen(int backlog) {
    return ::listen(getSocket(), backlog);
}

void Socket::setOption(int option, const void* value, int length) {
    ::setsockopt(getSocket(), SOL_SOCKET, option, static_cast<const char*>(value), length);
}

void Socket::setNoDelay(bool on) {
    int value = on ? 1 : 0;
    ::setsockopt(getSocket(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&value),
                 sizeof value);
}

int Socket::setNonBlocking(bool on) {
    NativeSocket s = getSocket();
    if (on == nonBlocking) {
        return 0;
    }
    int result = ZARN::setNonBlocking(s, on);
    if (result == 0) {
        nonBlocking = on;
    }
    return result;
}

int Socket::shutdown(int how) {
    return ::shutdown(getSocket(), how);
}

int Socket::getPeerName(sockaddr_in& peer) {
    NativeSocket s = getSocket();
    std::memset(&peer, 0, sizeof peer);
    socklen_t length = sizeof peer;
    return ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length);
}

uint16_t Socket::getLocalPort() {
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    socklen_t length = sizeof local;
    if (::getsockname(getSocket(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

} // namespace ZARN
