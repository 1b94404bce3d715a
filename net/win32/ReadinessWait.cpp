/*
 * Waits for many sockets at once with WSAPoll over an array that lives as long as the object. add,
 * remove and pause edit that array, and wait passes it whole and collects the keys of the entries
 * with events. The wake signal sits in the same array, so raise ends a wait as a ready socket
 * would.
 */
#include "net/ReadinessWait.h"

#include "core/Exception.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace ZARN {

namespace {

// Takes the error before closesocket can replace it, then closes the socket if there is one: the
// destructor does not run when the constructor throws.
[[noreturn]] void failedToMake(SOCKET s) {
    int error = WSAGetLastError();
    if (s != INVALID_SOCKET) {
        ::closesocket(s);
    }
    throw InvalidSocketException("Failed to create a socket", error);
}

} // namespace

// WSAPoll looks at every socket at every call.
const int ReadinessWait::suitedCount = 2000;

// WSAPoll takes any number of sockets in one call (select's sets hold 64, a larger FD_SETSIZE
// is copied whole at every call); the signal is a datagram socket on the loopback address that
// sends to itself, never read, so that it stays readable. Entry 0 is the signal.
struct ReadinessWait::State {
    // entries and keys run in parallel: keys[i] belongs to entries[i]. index gives a socket's
    // position in both. The signal is not in index, so remove and pause cannot reach entry 0
    // through it.
    std::vector<WSAPOLLFD> entries;
    std::vector<void*> keys;
    std::unordered_map<SOCKET, std::size_t> index;
    SOCKET signal = INVALID_SOCKET;
};

ReadinessWait::ReadinessWait() : state(new State) {
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        failedToMake(s);
    }
    // The port is left at 0 for the system to choose. getsockname reads the chosen one back into
    // self, and connecting to it makes a plain send arrive at this same socket.
    sockaddr_in self = {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof self;
    if (::bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&self), &length) != 0 ||
        ::connect(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        failedToMake(s);
    }
    // Non-blocking, so that raise does not stall when the socket's buffers are full.
    u_long nonBlocking = 1;
    ::ioctlsocket(s, FIONBIO, &nonBlocking);
    state->signal = s;
    WSAPOLLFD entry = {};
    entry.fd = s;
    entry.events = POLLRDNORM;
    state->entries.push_back(entry);
    state->keys.push_back(nullptr);
}

ReadinessWait::~ReadinessWait() {
    ::closesocket(state->signal);
}

bool ReadinessWait::add(NativeSocket socket, void* key) {
    try {
        WSAPOLLFD entry = {};
        entry.fd = socket;
        entry.events = POLLRDNORM;
        state->entries.push_back(entry);
        state->keys.push_back(key);
        state->index[socket] = state->entries.size() - 1;
        return true;
    } catch (...) {
        state->entries.resize(state->keys.size() < state->entries.size() ? state->keys.size()
                                                                         : state->entries.size());
        state->keys.resize(state->entries.size());
        return false;
    }
}

// The last entry takes the place of the one removed.
void ReadinessWait::remove(NativeSocket socket) {
    auto found = state->index.find(socket);
    if (found == state->index.end()) {
        return;
    }
    std::size_t at = found->second;
    state->index.erase(found);
    std::size_t last = state->entries.size() - 1;
    // With entries signal, A, B, C, removing A moves C to position 1 and sets its index to 1. When
    // the removed entry is itself the last, this step must be skipped, or it would put the erased
    // socket back into index.
    if (at != last) {
        state->entries[at] = state->entries[last];
        state->keys[at] = state->keys[last];
        state->index[state->entries[at].fd] = at;
    }
    state->entries.pop_back();
    state->keys.pop_back();
}

void ReadinessWait::pause(NativeSocket socket, void* /*key*/, bool paused) {
    auto found = state->index.find(socket);
    if (found != state->index.end()) {
        // The entry keeps its place and key. WSAPoll reports errors and hang-ups even with no
        // events asked for, so wait can still return a paused socket.
        state->entries[found->second].events = paused ? 0 : POLLRDNORM;
    }
}

void ReadinessWait::raise() {
    char one = 1;
    ::send(state->signal, &one, 1, 0);
}

int ReadinessWait::wait(void** keys, int max, long long milliseconds) {
    int timeout = milliseconds < 0 ? -1 : static_cast<int>(std::min(milliseconds, 1LL << 30));
    int ready =
        ::WSAPoll(state->entries.data(), static_cast<ULONG>(state->entries.size()), timeout);
    if (ready == SOCKET_ERROR) {
        return failed;
    }
    // The signal goes before any socket. Sockets that are ready at the same moment keep their
    // state for a later wait.
    if (state->entries[0].revents != 0) {
        return raised;
    }
    int stored = 0;
    // Starts behind the signal and stops at max keys. Ready sockets beyond that are left for a
    // later call.
    for (std::size_t i = 1; i < state->entries.size() && stored < max; ++i) {
        if (state->entries[i].revents != 0) {
            keys[stored++] = state->keys[i];
        }
    }
    return stored;
}

} // namespace ZARN
