#include "net/SocketCalls.h"

#include "net/win32/SelectTimeout.h"
#include "system/win32/WideName.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ZARN {

int lastSocketError() {
    return WSAGetLastError();
}

bool isWouldBlock(int error) {
    return error == WSAEWOULDBLOCK || error == WSAEINTR;
}

bool isListeningSocketBroken(int error) {
    switch (error) {
    case WSAENOTSOCK:
    case WSAEINVAL:
    case WSAEFAULT:
    case WSANOTINITIALISED:
    case WSAENETDOWN:
    case WSAEOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

bool isResourceShortage(int error) {
    return error == WSAEMFILE || error == WSAENOBUFS;
}

// The system's words in UTF-8, as every other text here; cut at a letter's start to fit.
void describeSocketError(int error, char* text, std::size_t size) {
    if (size == 0) {
        return;
    }
    wchar_t wide[512];
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, wide, sizeof wide / sizeof wide[0], nullptr);
    while (length > 0 &&
           (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' || wide[length - 1] == L'.')) {
        --length;
    }
    const std::string words = narrowText(wide, length);
    std::size_t kept = words.size() < size ? words.size() : size - 1;
    while (kept > 0 && kept < words.size() &&
           (static_cast<unsigned char>(words[kept]) & 0xC0) == 0x80) {
        --kept; // not inside a letter
    }
    std::memcpy(text, words.data(), kept);
    text[kept] = '\0';
    if (kept == 0) {
        std::snprintf(text, size, "error %d", error);
    }
}

// WSAEACCES: another program holds the port with SO_EXCLUSIVEADDRUSE.
bool isAddressInUse(int error) {
    return error == WSAEADDRINUSE || error == WSAEACCES;
}

int closeSocket(NativeSocket s) {
    return ::closesocket(s);
}

int setNonBlocking(NativeSocket s, bool on) {
    u_long value = on ? 1 : 0;
    return ::ioctlsocket(s, FIONBIO, &value);
}

const int sendHeldForClose = 0;

long sendBytes(NativeSocket s, const void* data, std::size_t length, int flags) {
    // Winsock has no per-call MSG_DONTWAIT: a blocking send would wait until every byte fits.
    // The stream waits for room in select itself, so its descriptor may stay non-blocking.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    int chunk = length > 0x40000000 ? 0x40000000 : static_cast<int>(length);
    return ::send(s, static_cast<const char*>(data), chunk, flags);
}

// TransmitFile blocks or wants overlapped sockets; the callers read and send instead.
bool canSendFile() {
    return false;
}

long sendFileBytes(NativeSocket, const void*, std::size_t, NativeFile, uint64_t, std::size_t) {
    WSASetLastError(WSAEOPNOTSUPP);
    return -1;
}

long receiveBytes(NativeSocket s, void* data, std::size_t length) {
    // Winsock has no MSG_DONTWAIT: a blocking socket is asked first whether anything is there.
    if (waitSocket(s, false, 0) == 0) {
        WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    int chunk = length > 0x40000000 ? 0x40000000 : static_cast<int>(length);
    return ::recv(s, static_cast<char*>(data), chunk, 0);
}

// Wine's accept asks for the peer's address itself and fails (WSAENOTCONN) when the client has
// already reset the connection; the caller takes that as one lost connection.
NativeSocket acceptConnection(NativeSocket s, sockaddr_storage& peer, bool) {
    int length = sizeof peer;
    return ::accept(s, reinterpret_cast<sockaddr*>(&peer), &length);
}

int waitSocket(NativeSocket s, bool forWrite, long long microseconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    fd_set failures;
    FD_ZERO(&failures);
    FD_SET(s, &failures); // a failed connect or a reset shows here
    timeval limit;
    int ready = ::select(0, forWrite ? nullptr : &set, forWrite ? &set : nullptr, &failures,
                         toTimeval(microseconds, limit));
    return ready == SOCKET_ERROR ? -1 : ready;
}

void formatAddress(const in6_addr& address, char (&text)[46]) {
    if (inet_ntop(AF_INET6, &address, text, sizeof text) == nullptr) {
        std::snprintf(text, sizeof text, "::");
    }
}

// Windows makes IPv6 sockets IPv6-only unless told otherwise.
int setIPv6Only(NativeSocket s, bool on) {
    DWORD value = on ? 1 : 0;
    return ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<const char*>(&value),
                        sizeof value);
}

} // namespace ZARN
