/*
 * Occupies a TCP port on all IPv4 addresses by binding a socket that never listens. If any step
 * fails, holder is invalidSocket.
 */
#include "support/PortHolder.h"

#include "support/LocalNetwork.h"

namespace ZARN::test {

PortHolder::PortHolder(uint16_t port) {
    startSockets();
    holder = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (holder == invalidSocket) {
        return;
    }
    // The option must be set before the bind; it keeps other sockets from sharing the port even
    // with SO_REUSEADDR.
    BOOL exclusive = TRUE;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::setsockopt(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                     reinterpret_cast<const char*>(&exclusive), sizeof exclusive) == SOCKET_ERROR ||
        ::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        release();
    }
}

void PortHolder::release() {
    if (holder != invalidSocket) {
        ::closesocket(holder);
        // Makes a second release() harmless.
        holder = invalidSocket;
    }
}

} // namespace ZARN::test
