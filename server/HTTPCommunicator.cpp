// The connection's course: taken, answered, closed and let go of.
#include "server/HTTPCommunicator.h"

#include "core/Exception.h"
#include "core/Trace.h"

#include <cstdint>

namespace ZARN {

namespace {

long long addressOf(const void* object) {
    return static_cast<long long>(reinterpret_cast<intptr_t>(object));
}

} // namespace

HTTPCommunicator::HTTPCommunicator(std::unique_ptr<SocketStream> connection,
                                   const std::shared_ptr<ContextLink>& link, uint64_t acceptedAt,
                                   std::shared_ptr<const ConnectionSettings> taken)
    : stream(std::move(connection)), owner(link), records(*owner), settings(std::move(taken)),
      documentRoot(settings->documentRoot), serverName(settings->serverName),
      limits(settings->limits), listing(settings->listFolders) {
    trace("\r\n");
    trace("[%lld] HTTPCommunicator::HTTPCommunicator()\r\n", addressOf(this));
    headDeadline = acceptedAt + static_cast<uint64_t>(limits.headTimeoutMilliseconds);
    peerAddress = stream->getPeer().getHostAddress();
    owner->handlerStarted(peerAddress.getContents(), stream.get()); // last: nothing after it throws
}

HTTPCommunicator::~HTTPCommunicator() {
    trace("[%lld] HTTPCommunicator::~HTTPCommunicator()\r\n", addressOf(this));
    records.releaseQuietly(); // before the close, as closeConnection does
    owner->releaseStream(stream.get());
    stream.reset(); // closed before the handler stops counting: whoever waits for it finds it so
    owner->handlerFinished(peerAddress.getContents());
}

void HTTPCommunicator::run() {
    if (stream == nullptr) {
        trace("HTTPCommunicator::run() :Error socket is null\r\n");
        return;
    }
    try {
        stream->setNonBlocking(true); // as on Windows, where it comes from the listening socket
        if (readHead() && !owner->isAborting()) {
            answerRequest();
        }
        closeConnection();
    } catch (const Exception& e) {
        trace("HTTPCommunicator::run() :%s\r\n", e.getMessage() != nullptr ? e.getMessage() : "");
    } catch (...) {
        trace("HTTPCommunicator::run() :unexpected failure\r\n");
    }
}

void HTTPCommunicator::closeConnection() {
    if (!stream->isOpen()) {
        return;
    }
    records.release(); // so that a client that saw the close finds every record of it
    // Take in what the client still sent, so that closing does not reset the connection under
    // the response it has yet to read. A client whose head ended with nothing after it and no
    // body announced has sent all it will: asking the socket once more would only cost a call.
    if (!headEnded || request.announcesBody() || stream->hasBufferedInput()) {
        char scratch[4096];
        for (int i = 0; i < 16 && stream->receive(scratch, sizeof scratch) > 0; ++i) {
        }
    }
    owner->releaseStream(stream.get());
    stream->close();
}

} // namespace ZARN
