#pragma once
#include "core/Object.h"
#include "net/InetAddress.h"

#include "net/NativeTypes.h"

namespace ZARN {

// A socket descriptor. Every operation on a closed socket throws InvalidSocketException
// "Socket::getSocket,1,InvalidSocket".
class Socket : public Object {
public:
    // Throws InvalidSocketException "Failed to create a socket" with the system's error code.
    Socket(int family, int type, int protocol);
    ~Socket() override;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    NativeSocket getSocket() const;
    void close();
    bool isOpen() const { return descriptor != invalidSocket; }

    // Binds to an address of the socket's family.
    int bind(const InetAddress& address);
    int listen(int backlog);
    // setsockopt at the socket level; the result is ignored.
    void setOption(int option, const void* value, int length);
    // On an IPv6 socket, before bind: whether it takes IPv6 connections only (on) or IPv4 ones
    // too (off, dual-stack); answers 0 when the system did so, non-zero where it cannot.
    int setIPv6Only(bool on);
    // Sends small writes at once instead of coalescing them (TCP_NODELAY).
    void setNoDelay(bool on);
    // ioctlsocket FIONBIO; nothing to do when the socket is in that mode already.
    int setNonBlocking(bool on);
    int shutdown(int how);
    // An IPv4 peer's address; see getPeerAddress for either family.
    int getPeerName(sockaddr_in& peer);
    // The peer's address, IPv4 or IPv6; answers getpeername's result.
    int getPeerAddress(InetAddress& peer);
    // AF_INET or AF_INET6, as given at construction (AF_INET for an accepted descriptor).
    int getFamily() const { return family; }
    // The port the socket is bound to, in host order; 0 when unknown.
    uint16_t getLocalPort();

    static constexpr int shutdownBoth = 2; // SD_BOTH

protected:
    // Takes over an accepted descriptor.
    Socket(NativeSocket accepted, bool acceptedNonBlocking);

    int family;
    int type;
    int protocol;
    NativeSocket descriptor;
    bool nonBlocking = false; // as last set, or inherited from the listening socket
};

} // namespace ZARN
