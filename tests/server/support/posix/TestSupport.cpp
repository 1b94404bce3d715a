#include "support/TestSupport.h"

#include "net/InetAddress.h"
#include "net/SocketStream.h"

#include <arpa/inet.h>
#include <fcntl.h>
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

TestClient::TestClient(uint16_t port) : socket(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (socket >= 0 &&
        ::connect(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(static_cast<int>(socket));
        socket = -1;
    }
}

TestClient::~TestClient() { close(); }

bool TestClient::connected() const { return socket >= 0; }

bool TestClient::sendAll(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(static_cast<int>(socket), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

namespace {

// Bytes that came within the time-out: >0 a count, 0 closed, -1 failure, -2 time-out.
long receiveSome(int s, char* buffer, std::size_t size, int timeoutMilliseconds) {
    pollfd entry = {s, POLLIN, 0};
    if (::poll(&entry, 1, timeoutMilliseconds) <= 0) {
        return -2;
    }
    return ::recv(s, buffer, size, 0);
}

} // namespace

std::string TestClient::receiveAll(int timeoutMilliseconds) {
    std::string all;
    char buffer[65536];
    long n;
    while ((n = receiveSome(static_cast<int>(socket), buffer, sizeof buffer, timeoutMilliseconds)) > 0) {
        all.append(buffer, static_cast<std::size_t>(n));
    }
    return all;
}

std::string TestClient::receive(std::size_t count, int timeoutMilliseconds) {
    std::string some;
    char buffer[65536];
    while (some.size() < count) {
        std::size_t want = count - some.size() < sizeof buffer ? count - some.size() : sizeof buffer;
        long n = receiveSome(static_cast<int>(socket), buffer, want, timeoutMilliseconds);
        if (n <= 0) {
            break;
        }
        some.append(buffer, static_cast<std::size_t>(n));
    }
    return some;
}

int64_t TestClient::drainAll(int timeoutMilliseconds) {
    int64_t total = 0;
    static char buffer[1 << 20];
    for (;;) {
        long n = receiveSome(static_cast<int>(socket), buffer, sizeof buffer, timeoutMilliseconds);
        if (n == -2) {
            return -1;
        }
        if (n <= 0) {
            return total;
        }
        total += n;
    }
}

bool TestClient::closedByServer(int timeoutMilliseconds) {
    char c;
    return receiveSome(static_cast<int>(socket), &c, 1, timeoutMilliseconds) == 0;
}

void TestClient::shutdownSending() { ::shutdown(static_cast<int>(socket), SHUT_WR); }

void TestClient::close() {
    if (socket >= 0) {
        ::close(static_cast<int>(socket));
        socket = -1;
    }
}

void startSockets() {}

uint16_t freePort() {
    SocketStream probe;
    InetAddress any(0, INADDR_LOOPBACK);
    probe.bind(any);
    return probe.getLocalPort();
}

ScratchFolder::ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zarn-test-XXXXXX";
    char* made = mkdtemp(pattern.data());
    root = made != nullptr ? made : "";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::native(const std::string& relative) const { return root + "/" + relative; }

void ScratchFolder::write(const std::string& relative, const std::string& contents) const {
    std::ofstream(native(relative), std::ios::binary) << contents;
}

bool ScratchFolder::writeSparse(const std::string& relative, uint64_t size) const {
    int fd = ::open(native(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = fd >= 0 && ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return ok;
}

void ScratchFolder::setModified(const std::string& relative, int64_t unixSeconds) const {
    timeval times[2] = {{static_cast<time_t>(unixSeconds), 0}, {static_cast<time_t>(unixSeconds), 0}};
    utimes(native(relative).c_str(), times);
}

void ScratchFolder::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(native(relative));
}

} // namespace ZARN::test
