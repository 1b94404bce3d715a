/*
 * Gives tests a blocking TCP client, helpers that send and receive on a raw descriptor, the
 * machine's own IPv4 addresses and a temporary folder, all on POSIX calls. A client connects in
 * its constructor and holds -1 after a failure, so connected() has to be asked before the
 * descriptor goes to the helpers. reset() and the destructor end in close(), which puts back -1
 * and so does nothing the second time. The folder's root is fixed at construction and native()
 * builds the paths below it.
 */
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ZARN::test {

TestClient::TestClient(uint16_t port, uint32_t source) : socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (socket >= 0 && source != 0) {
        sockaddr_in from = {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        if (::bind(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&from), sizeof from) !=
            0) {
            ::close(static_cast<int>(socket));
            socket = -1;
        }
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 && ::connect(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&address),
                                 sizeof address) != 0) {
        ::close(static_cast<int>(socket));
        socket = -1;
    }
}

TestClient::TestClient(uint16_t port, const std::string& server) : socket(-1) {
    addrinfo hints = {};
    // Numeric text only, so a host name fails here instead of waiting for a lookup. The family
    // follows from the text: "::1" leads to an IPv6 socket.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return;
    }
    socket = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (socket >= 0 &&
        ::connect(static_cast<int>(socket), found->ai_addr, found->ai_addrlen) != 0) {
        ::close(static_cast<int>(socket));
        socket = -1;
    }
    ::freeaddrinfo(found);
}

std::vector<std::string> ownNetworkAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) {
        return addresses;
    }
    for (ifaddrs* i = all; i != nullptr; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before
        // sa_family is read.
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET ||
            (i->ifa_flags & IFF_UP) == 0 || (i->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        char text[INET_ADDRSTRLEN];
        const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr &&
            (ntohl(address->sin_addr.s_addr) >> 24) != 127) {
            addresses.emplace_back(text);
        }
    }
    ::freeifaddrs(all);
    return addresses;
}

TestClient::~TestClient() {
    close();
}

bool TestClient::connected() const {
    return socket >= 0;
}

long sendSome(intptr_t s, const char* data, std::size_t size) {
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE and end the test
    // process instead of returning -1.
    return ::send(static_cast<int>(s), data, size, MSG_NOSIGNAL);
}

long receiveSome(intptr_t s, char* buffer, std::size_t size, int timeoutMilliseconds) {
    pollfd entry = {static_cast<int>(s), POLLIN, 0};
    if (::poll(&entry, 1, timeoutMilliseconds) <= 0) {
        // -2 stands for a time-out or a failed poll, apart from recv's 0 (end of stream) and -1
        // (error).
        return -2;
    }
    return ::recv(static_cast<int>(s), buffer, size, 0);
}

long sendSomeWithin(intptr_t s, const char* data, std::size_t size, int timeoutMilliseconds) {
    pollfd entry = {static_cast<int>(s), POLLOUT, 0};
    if (::poll(&entry, 1, timeoutMilliseconds) <= 0) {
        return -2;
    }
    // POLLOUT promises some room, not room for size bytes; MSG_DONTWAIT sends what fits rather
    // than blocking beyond the limit.
    return ::send(static_cast<int>(s), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void TestClient::reset() {
    if (socket >= 0) {
        // Lingering for zero seconds makes the close drop unsent data and send a RST instead of a
        // FIN.
        linger abortive = {1, 0};
        ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    }
    close();
}

void TestClient::shutdownSending() {
    ::shutdown(static_cast<int>(socket), SHUT_WR);
}

void TestClient::close() {
    if (socket >= 0) {
        ::close(static_cast<int>(socket));
        socket = -1;
    }
}

void startSockets() {}

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X in place, so the pattern has to be a writable string.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zarn-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    root = made != nullptr ? made : "";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::native(const std::string& relative) const {
    return root + "/" + relative;
}

void ScratchFolder::write(const std::string& relative, const std::string& contents) const {
    std::ofstream(native(relative), std::ios::binary) << contents;
}

bool ScratchFolder::writeSparse(const std::string& relative, uint64_t size) const {
    int fd = ::open(native(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Growing a file with ftruncate writes no data; the new range reads as zeros.
    bool ok = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

void ScratchFolder::setModified(const std::string& relative, int64_t unixSeconds) const {
    timeval times[2] = {{static_cast<time_t>(unixSeconds), 0},
                        {static_cast<time_t>(unixSeconds), 0}};
    utimes(native(relative).c_str(), times);
}

void ScratchFolder::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(native(relative));
}

void ScratchFolder::hide(const std::string&) const {}

} // namespace ZARN::test
