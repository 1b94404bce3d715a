/*
 * Opens the listening sockets while the object is constructed, then lets the thread run a crew on
 * them until it is stopped or fails. A failed bind or listen leaves streams empty and crew null;
 * the other methods test for that state instead of keeping a separate flag. stopRequested tells an
 * end that was asked for from one that came by itself, and run() reports only the second kind to
 * the owner.
 */
#include "server/HTTPListener.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "net/SocketCalls.h"
#include "server/AcceptCrew.h"

#include <cstddef>

namespace ZARN {

namespace {

const char* const bindFailed = "Bind failed.\r\n";
const char* const listenFailed = "Listen failed.\r\n";

} // namespace

HTTPListener::HTTPListener(ServerContext& context) : Thread(0), owner(context.getLink()) {
    trace("HTTPListener::HTTPListener()\r\n");
    owner->forgetResolvedRoot();
    if (openServerSockets(context.port(), context.localOnly())) {
        SocketStream* listening[maxSockets] = {};
        for (std::size_t i = 0; i < streams.size(); ++i) {
            listening[i] = streams[i].get();
        }
        crew = std::make_shared<AcceptCrew>(listening, getSocketCount(), owner, context.limits());
    }
}

int HTTPListener::waitingConnections() const {
    return crew != nullptr ? crew->waitingCount() : 0;
}

HTTPListener::~HTTPListener() {
    trace("HTTPListener::~HTTPListener()\r\n");
}

HTTPListener::Opened HTTPListener::createServerSocket(const InetAddress& address, Stack stack) {
    Opened opened;
    std::unique_ptr<SocketStream> listening;
    try {
        listening = std::make_unique<SocketStream>(address.getFamily(), SOCK_STREAM, IPPROTO_TCP);
    } catch (const InvalidSocketException& e) {
        // Without IPv4 there is nothing to fall back on, so the exception goes on to the caller.
        // For the other stacks failure stays null, which openPair takes as leave to go on with
        // IPv4 alone.
        if (stack == Stack::ipv4) {
            throw;
        }
        opened.error = e.getCode(); // no IPv6 here
        return opened;
    }
    // The option has to be set before bind, which fixes whether the socket also claims the port
    // for IPv4.
    if (stack != Stack::ipv4 && listening->setIPv6Only(stack == Stack::ipv6Only) != 0) {
        opened.error = lastSocketError();
        return opened;
    }
    int reuse = 1;
    listening->setOption(SO_REUSEADDR, &reuse, sizeof reuse);
    if (listening->bind(address) != 0) {
        opened.failure = bindFailed;
    } else if (listening->listen(backlog) != 0) {
        opened.failure = listenFailed;
    }
    if (opened.failure != nullptr) {
        // Read before listening goes out of scope, since closing the socket could replace the
        // error code.
        opened.error = lastSocketError();
        return opened;
    }
    opened.stream = std::move(listening);
    return opened;
}

const char* HTTPListener::openPair(uint16_t port, bool loopback) {
    // A port the system chose for IPv4 may be held for IPv6 by another program.
    constexpr int attempts = 8;
    // Both sockets of a failed attempt are closed at the end of its pass. With port 0, if IPv4
    // gets 50123 and IPv6 finds 50123 held, the next pass asks the system for a new port, up to
    // eight passes; with port 8080 the first such clash is final.
    for (int attempt = 1;; ++attempt) {
        Opened v4 = createServerSocket(InetAddress(port, loopback ? 0x7F000001 : 0), Stack::ipv4);
        if (v4.stream == nullptr) {
            setupError = v4.error;
            return v4.failure;
        }
        uint16_t bound = v4.stream->getLocalPort();
        InetAddress v6Address =
            loopback ? InetAddress::loopbackIPv6(bound) : InetAddress::anyIPv6(bound);
        Opened v6 = createServerSocket(v6Address, Stack::ipv6Only);
        // A failed listen counts as held whatever its code, a failed bind only when the address is
        // in use. Comparing pointers is enough, as failure is only ever set to one of the two
        // constants.
        bool held =
            v6.failure != nullptr && (v6.failure == listenFailed || isAddressInUse(v6.error));
        if (!held) {
            streams.push_back(std::move(v4.stream));
            if (v6.stream != nullptr) {
                streams.push_back(std::move(v6.stream));
            } else {
                trace("HTTPListener: no IPv6 socket (%d), IPv4 only\r\n", v6.error);
            }
            return nullptr;
        }
        if (port != 0 || attempt == attempts) {
            setupError = v6.error;
            return v6.failure;
        }
    }
}

bool HTTPListener::openServerSockets(uint16_t port, bool localOnly) {
    const char* failure = nullptr;
    if (localOnly || !prefersDualStack) {
        failure = openPair(port, localOnly);
    } else {
        // Not every system refuses a dual-stack bind to a port that another program holds for
        // IPv4 alone (Wine checks an exclusive holder within its family only): an IPv4 socket
        // bound first, and kept until the dual-stack one listens, makes the bind fail then as
        // it always did. Its port is the one the dual-stack socket takes.
        SocketStream probe;
        int reuse = 1;
        probe.setOption(SO_REUSEADDR, &reuse, sizeof reuse);
        if (probe.bind(InetAddress(port, 0)) != 0) {
            setupError = lastSocketError();
            failure = bindFailed;
        } else {
            Opened dual =
                createServerSocket(InetAddress::anyIPv6(probe.getLocalPort()), Stack::dualStack);
            // Closed before the fallback, because openPair binds an IPv4 socket to the same port
            // when port is not 0. The error of the dual-stack attempt is dropped; openPair's
            // result decides.
            probe.close();
            if (dual.stream != nullptr) {
                streams.push_back(std::move(dual.stream));
            } else {
                failure = openPair(port, false); // no dual-stack socket here, or not at once
            }
        }
    }
    if (failure != nullptr) {
        streams.clear();
        owner->appendLog(failure);
        return false;
    }
    for (const auto& listening : streams) {
        trace("HTTPListener: listening on %s port %u\r\n",
              listening->getFamily() == AF_INET6 ? "IPv6" : "IPv4",
              static_cast<unsigned>(listening->getLocalPort()));
    }
    return true;
}

uint16_t HTTPListener::getLocalPort() const {
    // With two sockets both have the same port, so the first answers for both.
    return !streams.empty() ? streams[0]->getLocalPort() : 0;
}

bool HTTPListener::listensOnIPv6() const {
    for (const auto& listening : streams) {
        if (listening->getFamily() == AF_INET6) {
            return true;
        }
    }
    return false;
}

void HTTPListener::stop() {
    // Set before the crew is ended, so that run(), which may return at once, does not report a
    // requested stop to the owner.
    stopRequested = 1;
    if (crew) {
        crew->end(false);
    }
    for (const auto& listening : streams) {
        listening->shutdown(Socket::shutdownBoth);
    }
}

void HTTPListener::run() {
    serve();
    // Set before the owner is told, so that hasEnded() is already true when listenerEnded() runs.
    ended = 1;
    if (stopRequested == 0) {
        owner->listenerEnded();
    }
}

void HTTPListener::serve() {
    if (streams.empty()) {
        owner->appendLog("HTTPListener terminated.\r\n");
        return;
    }
    try {
        for (const auto& listening : streams) {
            listening->setNonBlocking(true);
        }
        // The crew exists whenever streams is not empty, so it needs no check here. A true result
        // during a stop is not logged as a failure.
        if (crew->oversee(crew) && stopRequested == 0) {
            owner->appendLog("Accept failed\r\n");
        }
    } catch (const InvalidSocketException&) {
        owner->appendLog("Accept failed\r\n");
    } catch (...) {
        // Nothing leaves serve(), so run() still sets ended and can tell the owner.
        trace("HTTPListener::run() :unexpected failure\r\n");
    }
}

} // namespace ZARN
