/*
 * Gives tests the same client, socket helpers, address list and scratch folder on Winsock and
 * Win32 calls. Sockets travel as intptr_t and pass through asSocket() before a call or a
 * comparison with INVALID_SOCKET. A client connects in its constructor and holds the invalid value
 * after a failure; Winsock must be running by then, which startSockets() sees to. The scratch
 * folder keeps its root in the ANSI code page, and wide() joins it with UTF-8 names for the calls
 * that take UTF-16.
 */
#include "support/TestSupport.h"

#include "net/SocketLibrary.h"

// Winsock before windows.h, which would otherwise bring in the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>
#include <winioctl.h>

#include <filesystem>
#include <fstream>

namespace ZARN::test {

namespace {

// INVALID_SOCKET has all bits set, so it is -1 as an intptr_t and comes back unchanged through
// this cast.
SOCKET asSocket(intptr_t s) {
    return static_cast<SOCKET>(s);
}

} // namespace

long sendSome(intptr_t s, const char* data, std::size_t size) {
    return ::send(asSocket(s), data, static_cast<int>(size), 0);
}

long receiveSome(intptr_t s, char* buffer, std::size_t size, int timeoutMilliseconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(asSocket(s), &set);
    // timeval wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval limit = {timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    // Winsock ignores select's first argument, hence the 0. A time-out (0) and an error (negative)
    // both end as -2, which recv itself does not return.
    if (::select(0, &set, nullptr, nullptr, &limit) <= 0) {
        return -2;
    }
    return ::recv(asSocket(s), buffer, static_cast<int>(size), 0);
}

TestClient::TestClient(uint16_t port, uint32_t source)
    : socket(static_cast<intptr_t>(::socket(AF_INET, SOCK_STREAM, 0))) {
    if (asSocket(socket) != INVALID_SOCKET && source != 0) {
        sockaddr_in from = {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(source);
        if (::bind(asSocket(socket), reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::closesocket(asSocket(socket));
            socket = static_cast<intptr_t>(INVALID_SOCKET);
        }
    }
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (asSocket(socket) != INVALID_SOCKET &&
        ::connect(asSocket(socket), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(asSocket(socket));
        socket = static_cast<intptr_t>(INVALID_SOCKET);
    }
}

TestClient::TestClient(uint16_t port, const std::string& server)
    : socket(static_cast<intptr_t>(INVALID_SOCKET)) {
    addrinfo hints = {};
    // No name lookup: text that is not a numeric address fails at once, and the client stays
    // unconnected.
    hints.ai_flags = AI_NUMERICHOST;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(server.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return;
    }
    SOCKET s = ::socket(found->ai_family, SOCK_STREAM, 0);
    if (s != INVALID_SOCKET &&
        ::connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) != 0) {
        ::closesocket(s);
        s = INVALID_SOCKET;
    }
    socket = static_cast<intptr_t>(s);
    ::freeaddrinfo(found);
}

// The adapters' IPv4 addresses as the system lists them (under Wine, the Linux interfaces').
std::vector<std::string> ownNetworkAddresses() {
    std::vector<std::string> addresses;
    ULONG size = 16384;
    std::vector<unsigned char> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // When the buffer is too small, the call stores the needed size in size. The pointer must be
    // taken again after the resize, which may move the bytes.
    if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) == ERROR_BUFFER_OVERFLOW) {
        buffer.resize(size);
        adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    }
    // This call decides the result, also when the first one succeeded. The adapter list and the
    // addresses it points to live inside buffer, so buffer has to outlast the loops below.
    if (GetAdaptersAddresses(AF_INET, flags, nullptr, adapters, &size) != NO_ERROR) {
        return addresses;
    }
    for (auto* a = adapters; a != nullptr; a = a->Next) {
        if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) {
            continue;
        }
        for (auto* u = a->FirstUnicastAddress; u != nullptr; u = u->Next) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(u->Address.lpSockaddr);
            if (address->sin_family == AF_INET && (ntohl(address->sin_addr.s_addr) >> 24) != 127) {
                char text[INET_ADDRSTRLEN];
                if (::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
                    addresses.emplace_back(text);
                }
            }
        }
    }
    return addresses;
}

TestClient::~TestClient() {
    close();
}

bool TestClient::connected() const {
    return asSocket(socket) != INVALID_SOCKET;
}

long sendSomeWithin(intptr_t s, const char* data, std::size_t size, int timeoutMilliseconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(asSocket(s), &set);
    timeval limit = {timeoutMilliseconds / 1000, (timeoutMilliseconds % 1000) * 1000};
    if (::select(0, nullptr, &set, nullptr, &limit) <= 0) {
        return -2;
    }
    // Room for one byte is not room for all: a non-blocking send takes what fits.
    u_long nonBlocking = 1;
    ::ioctlsocket(asSocket(s), FIONBIO, &nonBlocking);
    int sent = ::send(asSocket(s), data, static_cast<int>(size), 0);
    // Back to blocking, since sendSome() and receiveSome() use the same socket and expect a
    // blocking one.
    nonBlocking = 0;
    ::ioctlsocket(asSocket(s), FIONBIO, &nonBlocking);
    if (sent < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
        return 0;
    }
    return sent;
}

void TestClient::reset() {
    if (asSocket(socket) != INVALID_SOCKET) {
        // On with a time of zero: closesocket then resets the connection and discards what was not
        // sent yet.
        linger abortive = {1, 0};
        ::setsockopt(asSocket(socket), SOL_SOCKET, SO_LINGER,
                     reinterpret_cast<const char*>(&abortive), sizeof abortive);
    }
    close();
}

void TestClient::shutdownSending() {
    ::shutdown(asSocket(socket), SD_SEND);
}

void TestClient::close() {
    if (asSocket(socket) != INVALID_SOCKET) {
        ::closesocket(asSocket(socket));
        socket = static_cast<intptr_t>(INVALID_SOCKET);
    }
}

void startSockets() {
    // A local static is constructed by the first call alone, even with several threads calling,
    // and lasts until the process exits.
    static SocketLibrary library;
}

ScratchFolder::ScratchFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    char name[MAX_PATH];
    // With 0 as its number the call finds an unused name and creates an empty file under it. That
    // file has to be deleted before a folder can take the name.
    GetTempFileNameA(base, "zrn", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    root = name;
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal, such as a file still held open, from
    // throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string ScratchFolder::native(const std::string& relative) const {
    std::string path = root + "\\" + relative;
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    return path;
}

// The native path in UTF-16: the root in the ANSI code page, the relative part in UTF-8.
std::wstring ScratchFolder::wide(const std::string& relative) const {
    std::string path = native(relative);
    // One UTF-16 unit per byte is enough, as neither conversion yields more units than it reads
    // bytes. With an ASCII root of 20 bytes and "ä.txt" (6 bytes), path has 27 bytes; the root
    // gives 20 units, the separator and name 6, and result shrinks from 27 to 26.
    std::wstring result(path.size(), L'\0');
    int rootLength = static_cast<int>(root.size());
    int n = MultiByteToWideChar(CP_ACP, 0, path.data(), rootLength, result.data(), rootLength);
    int rest = static_cast<int>(path.size()) - rootLength;
    n += MultiByteToWideChar(CP_UTF8, 0, path.data() + rootLength, rest, result.data() + n, rest);
    result.resize(static_cast<std::size_t>(n));
    return result;
}

void ScratchFolder::write(const std::string& relative, const std::string& contents) const {
    HANDLE file = CreateFileW(wide(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
}

bool ScratchFolder::writeSparse(const std::string& relative, uint64_t size) const {
    HANDLE file = CreateFileA(native(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD ignored;
    // The outcome is not looked at: where the file system has no sparse files, the size is still
    // set below and the file just takes up room.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends at the file pointer, so the pointer has to be moved first.
    bool ok = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return ok;
}

void ScratchFolder::setModified(const std::string& relative, int64_t unixSeconds) const {
    // Backup semantics open folders too.
    HANDLE file = CreateFileW(wide(relative).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    // FILETIME counts steps of 100 ns from 1601, 10000000 to the second; the constant is the
    // distance to 1970. For unixSeconds 1 this gives 116444736010000000. Times before 1970 work
    // too, as the unsigned sum wraps back: -1 gives 116444735990000000.
    uint64_t ticks = static_cast<uint64_t>(unixSeconds) * 10000000ULL + 116444736000000000ULL;
    FILETIME time = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SetFileTime(file, nullptr, nullptr, &time);
    CloseHandle(file);
}

void ScratchFolder::makeFolder(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(wide(relative)));
}

void ScratchFolder::hide(const std::string& relative) const {
    std::wstring path = wide(relative);
    DWORD attributes = GetFileAttributesW(path.c_str());
    // The old attributes are read first and kept, because this call replaces the whole set.
    SetFileAttributesW(path.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

} // namespace ZARN::test
