#include "server/HTTPCommunicator.h"

#include "core/Exception.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "server/LogText.h"
#include "server/RequestPath.h"
#include "system/Clock.h"
#include "system/Date.h"

#include <cstdint>
#include <string_view>

namespace ZARN {

namespace {

const char* orNull(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "(null)";
}

long long addressOf(const void* object) {
    return static_cast<long long>(reinterpret_cast<intptr_t>(object));
}

} // namespace

HTTPCommunicator::HTTPCommunicator(SocketStream* connection,
                                   const std::shared_ptr<ContextLink>& link, uint64_t acceptedAt,
                                   const ConnectionSettings& settings)
    : Thread(CallingThread{}), stream(connection), owner(link) {
    trace("\r\n");
    trace("[%lld] HTTPCommunicator::HTTPCommunicator()\r\n", addressOf(this));
    documentRoot = settings.documentRoot;
    serverName = settings.serverName;
    limits = settings.limits;
    listing = settings.listFolders;
    headDeadline = acceptedAt + static_cast<uint64_t>(limits.headTimeoutMilliseconds);
    peerAddress = stream->getPeer().getHostAddress();
    owner->handlerStarted(peerAddress.getContents(), stream); // last: nothing after it can throw
}

HTTPCommunicator::~HTTPCommunicator() {
    trace("[%lld] HTTPCommunicator::~HTTPCommunicator()\r\n", addressOf(this));
    owner->releaseStream(stream);
    delete stream;
    owner->handlerFinished(peerAddress.getContents());
}

void HTTPCommunicator::run() {
    if (stream == nullptr) {
        trace("HTTPCommunicator::run() :Error socket is null\r\n");
        delete this;
        return;
    }
    try {
        stream->setNonBlocking(true); // as on Windows, where it comes from the listening socket
        if (readHead() && !owner->isAborting()) {
            const String& method = request.getMethod();
            trace("Method [%s]\r\n", orNull(method));
            trace("Path   [%s]\r\n", orNull(request.getTarget()));
            if (request.requestLineHoldsNul()) {
                stream->sendFormat("HTTP/1.0 400 Bad Request\r\n\r\n");
            } else if (method.equals("GET") == 1 || method.equals("HEAD") == 1) {
                answerRequest(method.equals("GET") == 1);
            } else {
                stream->sendFormat("HTTP/1.0 400 Unsupported method\r\n\r\n");
            }
        }
        closeConnection();
    } catch (const Exception& e) {
        trace("HTTPCommunicator::run() :%s\r\n", e.getMessage() != nullptr ? e.getMessage() : "");
    } catch (...) {
        trace("HTTPCommunicator::run() :unexpected failure\r\n");
    }
    delete this;
}

// Answers false when the head broke a limit: the connection is then closed unanswered.
bool HTTPCommunicator::readHead() {
    // 1023 bytes and the NUL, kept on purpose: a longer line is cut there and its rest read as
    // the next line; the log's readers rely on a request line record of at most 1023 bytes.
    char line[1024];
    const uint64_t deadline = headDeadline;
    for (int lines = 0;; ++lines) {
        if (lines == limits.maxHeadLines) {
            trace("HTTPCommunicator: request head longer than %d lines\r\n", lines);
            return false;
        }
        // What came before the deadline is still read (and its GET lines logged) after it.
        uint64_t now = monotonicMilliseconds();
        if (now >= deadline && !stream->hasBufferedInput()) {
            trace("HTTPCommunicator: request head not complete in time\r\n");
            return false;
        }
        long long left = now < deadline ? static_cast<long long>(deadline - now) : 0;
        int length = stream->readLine(line, sizeof line, left);
        if (length <= 0) {
            // Closed or failed: answer what the first line asked. Out of time: give up.
            return monotonicMilliseconds() < deadline;
        }
        const auto read = static_cast<std::size_t>(length);
        request.take(line, read);
        if (std::string_view(line, read).find("GET") != std::string_view::npos) {
            logRequestLine(line, read);
        }
        if (length == 2) {
            headEnded = true;
            return true;
        }
    }
}

// The target names a path once its query is dropped and its escapes decoded; what cannot be
// decoded is answered 400.
void HTTPCommunicator::answerRequest(bool withBody) {
    String path;
    if (!decodeTarget(request.getTarget().getContents(), path, query)) {
        stream->sendFormat("HTTP/1.0 400 Bad Request\r\n\r\n");
        const String& target = request.getTarget();
        String shown =
            escapeForLog(target.getContents(), static_cast<std::size_t>(target.getLength()));
        owner->logFormat("    Bad request target: %s\r\n", orNull(shown));
        return;
    }
    requestPath = path;
    mapRequestPath(path);
    if (withBody) {
        sendResponse(path);
    } else {
        sendHeader(path);
    }
}

// The peer's address is the one accept gave: asking the socket fails once the client has reset
// the connection. A line cut at the reader's limit or by the client's close still ends its
// record. The whole line is shown, a NUL in it too.
void HTTPCommunicator::logRequestLine(const char* line, std::size_t length) {
    Date now(0);
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
        length -= 2; // the head reader's line end; the record's own follows
    }
    // One append, so that entries of concurrent handlers never mix. Room for the longest: the
    // date, the address and every byte of a 1023-byte line escaped.
    char entry[64 + InetAddress::textSize + 4 * 1024];
    TextBuilder record(entry, sizeof entry);
    record.add(now.getText()).add(" [").add(peerAddress.getContents()).add("]  ");
    addForLog(record, line, length);
    record.add("\r\n");
    owner->appendLog(entry);
}

void HTTPCommunicator::closeConnection() {
    if (!stream->isOpen()) {
        return;
    }
    // Take in what the client still sent, so that closing does not reset the connection under
    // the response it has yet to read. A client whose head ended with nothing after it and no
    // body announced has sent all it will: asking the socket once more would only cost a call.
    if (!headEnded || request.announcesBody() || stream->hasBufferedInput()) {
        char scratch[4096];
        for (int i = 0; i < 16 && stream->receive(scratch, sizeof scratch) > 0; ++i) {
        }
    }
    owner->releaseStream(stream);
    stream->close();
}

} // namespace ZARN
