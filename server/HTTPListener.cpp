#include "server/HTTPListener.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "net/SocketCalls.h"
#include "net/SocketSelector.h"
#include "server/HTTPCommunicator.h"

#include <chrono>
#include <thread>

namespace ZARN {

HTTPListener::HTTPListener(ServerContext& context)
    : Thread(0), owner(context.getLink()), maxHandlers(context.limits().maxHandlers),
      maxHandlersPerAddress(context.limits().maxHandlersPerAddress) {
    trace("HTTPListener::HTTPListener()\r\n");
    stream = createServerSocket(context.port());
    if (stream != nullptr) {
        running = 1;
    }
}

HTTPListener::~HTTPListener() {
    trace("HTTPListener::~HTTPListener()\r\n");
    delete stream;
}

SocketStream* HTTPListener::createServerSocket(uint16_t port) {
    auto* listening = new SocketStream();
    int reuse = 1;
    listening->setOption(SO_REUSEADDR, &reuse, sizeof reuse);
    InetAddress address(port, 0);
    const char* failure = nullptr;
    if (listening->bind(address) != 0) {
        failure = "Bind failed.\r\n";
    } else if (listening->listen(backlog) != 0) {
        failure = "Listen failed.\r\n";
    }
    if (failure != nullptr) {
        setupError = lastSocketError();
        owner->appendLog(failure);
        delete listening;
        return nullptr;
    }
    return listening;
}

uint16_t HTTPListener::getLocalPort() const {
    return stream != nullptr ? stream->getLocalPort() : 0;
}

void HTTPListener::stop() {
    stopRequested = 1;
    running = 0;
    if (stream != nullptr) {
        stream->shutdown(Socket::shutdownBoth);
    }
}

void HTTPListener::run() {
    serve();
    ended = 1;
    if (stopRequested == 0) {
        owner->listenerEnded();
    }
}

void HTTPListener::serve() {
    if (stream == nullptr) {
        owner->appendLog("HTTPListener terminated.\r\n");
        return;
    }
    try {
        stream->setNonBlocking(true);
        SocketSelector selector(0, stopLatencyMicroseconds);
        while (running != 0) {
            if (owner->activeHandlers() >= maxHandlers) {
                // Further connections wait in the backlog until a handler ends.
                owner->waitForHandlersBelow(maxHandlers, stopLatencyMicroseconds / 1000);
                continue;
            }
            selector.clear();
            selector.addRead(stream);
            if (running == 0) {
                break;
            }
            int ready = selector.select();
            if (running == 0) {
                break;
            }
            if (ready < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            if (ready > 0 && selector.isReadable(stream)) {
                acceptOne(*stream);
            }
        }
    } catch (const InvalidSocketException&) {
        owner->appendLog("Accept failed\r\n");
    } catch (...) {
        trace("HTTPListener::run() :unexpected failure\r\n");
    }
}

// Throws InvalidSocketException when the listening socket is broken. Whatever fails about one
// connection (it was reset before it was taken, no handler could be made, its client holds its
// share of the handlers already) closes that connection only.
void HTTPListener::acceptOne(SocketStream& listening) {
    InetAddress peer;
    SocketStream* connection;
    try {
        connection = listening.accept(peer);
    } catch (const InvalidSocketException& e) {
        if (running == 0) {
            return;
        }
        if (isListeningSocketBroken(e.getCode())) {
            throw;
        }
        if (isResourceShortage(e.getCode())) {
            // Out of descriptors or buffers: pause a moment instead of spinning on a socket
            // that stays readable.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    }
    if (owner->handlersFrom(connection->getPeer().getHostAddress()) >= maxHandlersPerAddress) {
        trace("HTTPListener: %s holds its share of the handlers, closed a connection\r\n",
              connection->getPeer().getHostAddress());
        delete connection;
        return;
    }
    try {
        auto* handler = new HTTPCommunicator(connection, owner);
        handler->start();
    } catch (...) {
        trace("HTTPListener: no handler for a connection, closed it\r\n");
        delete connection;
    }
}

} // namespace ZARN
