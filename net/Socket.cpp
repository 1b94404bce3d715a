/*
 * Owns one descriptor from its creation or take-over until close, and puts the system's socket
 * calls behind it. Operations fetch the descriptor through getSocket, which throws once it is
 * closed, so a closed socket stops there and no system call sees an invalid descriptor. Results of
 * bind, listen and shutdown go back unchanged, so the caller has to check them.
 */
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

// Makes no system call. acceptedNonBlocking must match the descriptor's real mode, because
// setNonBlocking trusts the recorded one and skips the call when both agree.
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
        // Clearing the field lets the destructor close again harmlessly; the system may have given
        // the old number to another socket by then.
        descriptor = invalidSocket;
    }
}

int Socket::bind(const InetAddress& address) {
    return ::bind(getSocket(), address.getSockaddr(), address.getLength());
}

int Socket::listen(int backlog) {
    return ::listen(getSocket(), backlog);
}

void Socket::setOption(int option, const void* value, int length) {
    ::setsockopt(getSocket(), SOL_SOCKET, option, static_cast<const char*>(value), length);
}

int Socket::setIPv6Only(bool on) {
    return ZARN::setIPv6Only(getSocket(), on);
}

void Socket::setNoDelay(bool on) {
    int value = on ? 1 : 0;
    ::setsockopt(getSocket(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&value),
                 sizeof value);
}

int Socket::setNonBlocking(bool on) {
    // Fetched before the mode is compared, so a closed socket throws even when nothing would
    // change.
    NativeSocket s = getSocket();
    if (on == nonBlocking) {
        return 0;
    }
    int result = ZARN::setNonBlocking(s, on);
    // A failed change leaves the old mode recorded, so the next call tries again.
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
    // Cleared first, so a failed call does not leave the caller's old bytes looking like an
    // address.
    std::memset(&peer, 0, sizeof peer);
    socklen_t length = sizeof peer;
    return ::getpeername(s, reinterpret_cast<sockaddr*>(&peer), &length);
}

int Socket::getPeerAddress(InetAddress& peer) {
    NativeSocket s = getSocket();
    peer = InetAddress();
    socklen_t length = sizeof peer.getStorage();
    return ::getpeername(s, reinterpret_cast<sockaddr*>(&peer.getStorage()), &length);
}

uint16_t Socket::getLocalPort() {
    InetAddress local;
    socklen_t length = sizeof local.getStorage();
    if (::getsockname(getSocket(), reinterpret_cast<sockaddr*>(&local.getStorage()), &length) !=
        0) {
        return 0;
    }
    return local.getPort();
}

} // namespace ZARN
