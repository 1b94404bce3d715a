/*
 * A bare TCP client on the loopback address that lets a test decide when to send and when to read.
 * The constructor connects, and the receive methods throw the bytes away and only add them up in
 * received.
 */
#include "RawConnection.h"

namespace ZARN::EndToEnd {

RawConnection::RawConnection(uint16_t port, unsigned timeoutMs) {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!started) {
        return;
    }
    peer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (peer == INVALID_SOCKET) {
        return;
    }
    // A small receive buffer, so that a reader that pauses soon holds up the server's sends.
    int bufferSize = 4096;
    setsockopt(peer, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&bufferSize),
               sizeof bufferSize);
    // Windows takes these limits as a DWORD of milliseconds. They apply to each single call, so a
    // peer that keeps trickling data can stretch a receive loop well past timeoutMs.
    const DWORD limit = timeoutMs;
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limit), sizeof limit);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR) {
        closesocket(peer);
        peer = INVALID_SOCKET;
    }
}

RawConnection::~RawConnection() {
    if (peer != INVALID_SOCKET) {
        closesocket(peer);
    }
    if (started) {
        WSACleanup();
    }
}

bool RawConnection::send(const std::string& data) {
    for (std::size_t sent = 0; sent < data.size();) {
        // send may take only part of the data, so the loop goes on from the first byte not yet
        // taken.
        int count = ::send(peer, data.data() + sent, static_cast<int>(data.size() - sent), 0);
        if (count <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// count is a total since the connection was made, not an amount still to come: with 5000 bytes
// already received, asking for 4096 returns at once. The total may overshoot count, since each
// recv takes whatever fits the chunk.
bool RawConnection::receiveAtLeast(std::size_t count) {
    char chunk[4096];
    while (received < count) {
        int n = recv(peer, chunk, sizeof chunk, 0);
        if (n <= 0) {
            return false;
        }
        received += static_cast<std::size_t>(n);
    }
    return true;
}

bool RawConnection::receiveUntilClosed() {
    char chunk[16384];
    for (;;) {
        int n = recv(peer, chunk, sizeof chunk, 0);
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            // An error other than the time limit, such as a reset, also counts as closed; only a
            // peer that stays silent gives false.
            return WSAGetLastError() != WSAETIMEDOUT;
        }
        received += static_cast<std::size_t>(n);
    }
}

} // namespace ZARN::EndToEnd
