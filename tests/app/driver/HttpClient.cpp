/*
 * Talks to a TCP server over Winsock, with a new connection for each exchange or connection test.
 * exchange and tryConnect both get their socket from connectTo, which limits the connecting itself
 * and sets the limits that later send and recv calls obey. exchange gathers the raw answer until
 * the server closes and only then has parse split it. started keeps the outcome of WSAStartup, and
 * without it no connection is tried. findFreePort is static, so it starts and ends Winsock for
 * itself.
 */
#include "HttpClient.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>

namespace ZARN::Driver {

namespace {

// A connected socket, or INVALID_SOCKET with result telling why.
SOCKET connectTo(uint32_t host, uint16_t port, unsigned timeoutMs, ConnectResult& result) {
    result = ConnectResult::failed;
    SOCKET peer = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (peer == INVALID_SOCKET) {
        return INVALID_SOCKET;
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(host);

    // Non-blocking for the connect, so that its wait has a limit.
    u_long nonBlocking = 1;
    ioctlsocket(peer, FIONBIO, &nonBlocking);
    // WSAEWOULDBLOCK is the normal answer of a non-blocking connect: the attempt goes on, and
    // select waits for its end.
    if (connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address) == SOCKET_ERROR &&
        WSAGetLastError() != WSAEWOULDBLOCK) {
        result =
            WSAGetLastError() == WSAECONNREFUSED ? ConnectResult::refused : ConnectResult::failed;
        closesocket(peer);
        return INVALID_SOCKET;
    }
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(peer, &writable);
    FD_SET(peer, &failed);
    // Seconds and microseconds: 2500 ms become 2 and 500000.
    timeval limit = {static_cast<long>(timeoutMs / 1000),
                     static_cast<long>(timeoutMs % 1000) * 1000};
    // Winsock ignores the first argument. It reports a made connection in the write set and a
    // failed one in the except set, so without the latter a refusal would wait out the whole
    // limit.
    const int ready = select(0, nullptr, &writable, &failed, &limit);
    int error = 0;
    int length = sizeof error;
    getsockopt(peer, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    if (ready <= 0 || !FD_ISSET(peer, &writable) || error != 0) {
        result = error == WSAECONNREFUSED ? ConnectResult::refused : ConnectResult::failed;
        closesocket(peer);
        return INVALID_SOCKET;
    }
    // Blocking again, because the two timeouts work on blocking calls; otherwise recv would return
    // at once while no data is there and exchange would give up.
    nonBlocking = 0;
    ioctlsocket(peer, FIONBIO, &nonBlocking);
    const DWORD limitMs = timeoutMs;
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&limitMs),
               sizeof limitMs);
    setsockopt(peer, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&limitMs),
               sizeof limitMs);
    result = ConnectResult::connected;
    return peer;
}

// For "HTTP/1.0 200 OK\r\n\r\nhi" the blank line is found at 15, so head is the first 17
// characters, body starts at 19 and status is 200. Without a blank line everything counts as head.
void parse(const std::string& received, HttpResponse& response) {
    const std::size_t end = received.find("\r\n\r\n");
    response.head = end == std::string::npos ? received : received.substr(0, end + 2);
    response.body = end == std::string::npos ? std::string() : received.substr(end + 4);
    response.status = 0;
    // "HTTP/1.0 200 OK": the number after the first blank.
    if (received.compare(0, 5, "HTTP/") == 0) {
        const std::size_t blank = received.find(' ');
        if (blank != std::string::npos) {
            response.status = std::atoi(received.c_str() + blank + 1);
        }
    }
}

} // namespace

HttpClient::HttpClient(uint16_t port, unsigned timeoutMs, uint32_t host)
    : port(port), timeoutMs(timeoutMs), host(host) {
    WSADATA data;
    started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

HttpClient::~HttpClient() {
    if (started) {
        WSACleanup();
    }
}

// Leaves response untouched when it returns false. The time limit holds for each send and recv,
// not for their sum.
bool HttpClient::exchange(const std::string& request, HttpResponse& response) const {
    ConnectResult result;
    SOCKET peer = started ? connectTo(host, port, timeoutMs, result) : INVALID_SOCKET;
    if (peer == INVALID_SOCKET) {
        return false;
    }
    bool complete = true;
    // send may take only part of the data, so the loop goes on from the first byte not yet taken.
    for (std::size_t sent = 0; complete && sent < request.size();) {
        const int count =
            send(peer, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        complete = count > 0;
        sent += complete ? count : 0;
    }
    std::string received;
    while (complete) {
        char chunk[4096];
        const int count = recv(peer, chunk, sizeof chunk, 0);
        if (count == 0) {
            break;
        }
        complete = count > 0; // a timeout or a reset: the answer is not complete
        received.append(chunk, complete ? count : 0);
    }
    closesocket(peer);
    if (!complete) {
        return false;
    }
    parse(received, response);
    return true;
}

bool HttpClient::get(const std::string& path, HttpResponse& response) const {
    // HTTP/1.0 without keep-alive has the server close after its answer, which is how exchange
    // knows the end.
    return exchange("GET " + path + " HTTP/1.0\r\n\r\n", response);
}

ConnectResult HttpClient::tryConnect() const {
    // Stays failed when Winsock did not start, as connectTo is then not called.
    ConnectResult result = ConnectResult::failed;
    SOCKET peer = started ? connectTo(host, port, timeoutMs, result) : INVALID_SOCKET;
    if (peer != INVALID_SOCKET) {
        closesocket(peer);
    }
    return result;
}

// Gives 0 on failure. The port is not reserved: another program can take it before the caller
// does.
uint16_t HttpClient::findFreePort() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        return 0;
    }
    uint16_t port = 0;
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    int length = sizeof address;
    // sin_port is still 0 here, so bind lets the system choose, and getsockname then puts the
    // chosen port into address.
    if (probe != INVALID_SOCKET &&
        bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (probe != INVALID_SOCKET) {
        closesocket(probe);
    }
    WSACleanup();
    return port;
}

} // namespace ZARN::Driver
