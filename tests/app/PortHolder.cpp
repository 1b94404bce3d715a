/*
 * Occupies a TCP port by binding a socket without listening on it. The socket handle doubles as
 * the state: any failure leaves it at INVALID_SOCKET.
 */
#include "PortHolder.h"

namespace ZARN::EndToEnd {

PortHolder::PortHolder(uint16_t port) {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!started) {
        return;
    }
    holder = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (holder == INVALID_SOCKET) {
        return;
    }
    BOOL exclusive = TRUE;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // The exclusive option only works when set before bind. If either call fails, the socket is
    // closed again.
    if (setsockopt(holder, SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
                   reinterpret_cast<const char*>(&exclusive), sizeof exclusive) == SOCKET_ERROR ||
        bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        release();
    }
}

PortHolder::~PortHolder() {
    release();
    if (started) {
        WSACleanup();
    }
}

// Can be called repeatedly: the destructor calls it again after a test has already let the port
// go.
void PortHolder::release() {
    if (holder != INVALID_SOCKET) {
        closesocket(holder);
        holder = INVALID_SOCKET;
    }
}

} // namespace ZARN::EndToEnd
