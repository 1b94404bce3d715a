// Choosing the answer: the method and the target, the file the mapped path opens, and the
// short answers (400, 404, 503, 304, 416).
#include "server/HTTPCommunicator.h"

#include "core/TextBuilder.h"
#include "core/Trace.h"
#include "server/LogText.h"
#include "server/Preconditions.h"
#include "server/RequestPath.h"
#include "system/Date.h"
#include "system/File.h"
#include "system/FinalPath.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace ZARN {

namespace {

const char notFoundHead[] = "HTTP/1.0 404 Not Found\r\nContent-Length: 21\r\n\r\n";
const char notFoundBody[] = "Sorry, File Not Found";
// A file that may well be there could not be opened for lack of handles or memory.
const char unavailableHead[] =
    "HTTP/1.0 503 Service Unavailable\r\nContent-Length: 26\r\nRetry-After: 1\r\n\r\n";
const char unavailableBody[] = "Sorry, Service Unavailable";

const char* orNull(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "(null)";
}

const char* textOf(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "";
}

} // namespace

// The target names a path once its query is dropped and its escapes decoded; what cannot be
// decoded is answered 400.
void HTTPCommunicator::answerRequest() {
    const String& method = request.getMethod();
    trace("Method [%s]\r\n", orNull(method));
    trace("Path   [%s]\r\n", orNull(request.getTarget()));
    if (request.requestLineHoldsNul()) {
        sendHead("HTTP/1.0 400 Bad Request\r\n\r\n");
        return;
    }
    const bool withBody = method.equals("GET") == 1;
    if (!withBody && method.equals("HEAD") != 1) {
        sendHead("HTTP/1.0 400 Unsupported method\r\n\r\n");
        return;
    }
    String path;
    if (!decodeTarget(request.getTarget().getContents(), path, query)) {
        sendHead("HTTP/1.0 400 Bad Request\r\n\r\n");
        const String& target = request.getTarget();
        String shown =
            escapeForLog(target.getContents(), static_cast<std::size_t>(target.getLength()));
        records.format("    Bad request target: %s\r\n", orNull(shown));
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

void HTTPCommunicator::sendResponse(const String& path) {
    answerFile(path, true);
    trace("HTTPCommunicator::sendResponse terminated\r\n");
}

void HTTPCommunicator::sendHeader(const String& path) {
    answerFile(path, false);
    trace("HTTPCommunicator::sendHeader terminated\r\n");
}

void HTTPCommunicator::answerFile(const String& path, bool withBody) {
    if (asksForArchive() && answerArchive(path, withBody)) {
        return;
    }
    File file;
    String fullPath;
    Opened opened = openRequested(path, file, fullPath);
    // The path is the client's: shown with its control bytes escaped.
    String shownPath =
        escapeForLog(fullPath.getContents(), static_cast<std::size_t>(fullPath.getLength()));
    if (opened != Opened::file) {
        if (opened == Opened::notFound && answerFolder(path, withBody)) {
            return;
        }
        sendFailure(opened, withBody);
        records.format("    Failed to open file: %s\r\n", shownPath.getContents());
        return;
    }
    trace("fullpath %s\r\n", fullPath.getContents());
    FileFacts facts{FileTime{}, 0};
    file.getFacts(facts.size, facts.written);
    ByteRange part;
    switch (chooseFileAnswer(request, facts.written, facts.size, unixSecondsNow(), part)) {
    case FileAnswer::notModified:
        sendNotModified(facts.written);
        records.format("    Not modified %s\r\n", shownPath.getContents());
        break;
    case FileAnswer::unsatisfiable:
        sendUnsatisfiable(facts.size);
        records.format("    Range not satisfiable %s\r\n", shownPath.getContents());
        break;
    case FileAnswer::part:
        sendFile(file, facts, &part, path, withBody, shownPath);
        break;
    case FileAnswer::whole:
        sendFile(file, facts, nullptr, path, withBody, shownPath);
        break;
    }
    file.close();
}

// The check looks at where the opened file is, not at its name, so that no link, whenever it
// was made or changed, leads a client out of the root.
HTTPCommunicator::Opened HTTPCommunicator::openRequested(const String& path, File& file,
                                                         String& fullPath) {
    fullPath = documentRoot;
    fullPath.append(path.getContents());
    if (isRefusedPath(path.getContents(), fullPath.getLength())) {
        return Opened::notFound;
    }
    // The root is the user's text; the rest is the client's, in UTF-8.
    std::size_t nameStart = static_cast<std::size_t>(documentRoot.getLength());
    if (file.openName(fullPath.getContents(), nameStart, File::shareRead) != 1) {
        return file.openFailedForLackOfResources() ? Opened::unavailable : Opened::notFound;
    }
    if (file.wasReachedWithoutLinks()) {
        // Where the root and the path put it, and the path has no "..": below the root.
        return Opened::file;
    }
    String root, real;
    if (!owner->resolvedRoot(documentRoot, root) ||
        !liesInFolder(file.getHandle(), root.getContents(), false, real) ||
        hasRefusedName(pathBelowFolder(textOf(real), textOf(root)))) {
        trace("HTTPCommunicator: %s lies outside the document root\r\n", fullPath.getContents());
        file.close();
        return Opened::notFound;
    }
    return Opened::file;
}

void HTTPCommunicator::sendFailure(Opened why, bool withBody) {
    const bool busy = why == Opened::unavailable;
    char answer[sizeof unavailableHead + sizeof unavailableBody];
    std::snprintf(answer, sizeof answer, "%s%s", busy ? unavailableHead : notFoundHead,
                  !withBody ? ""
                  : busy    ? unavailableBody
                            : notFoundBody);
    sendHead(answer);
}

void HTTPCommunicator::sendHead(const char* bytes, std::size_t length) {
    stream->send(bytes, static_cast<int>(length), 0, limits.headSendSeconds);
}

void HTTPCommunicator::sendHead(const char* text) {
    sendHead(text, std::strlen(text));
}

void HTTPCommunicator::sendBodilessHead(const char* status, const char* fields) {
    Date now(1);
    char head[2048];
    TextBuilder text(head, sizeof head);
    text.add("HTTP/1.0 ").add(status).add("\r\nServer: ").add(textOf(serverName));
    text.add(" \r\nDate: ").add(now.getText()).add("\r\n").add(fields).add("\r\n");
    sendHead(head, text.length());
}

void HTTPCommunicator::sendNotModified(const FileTime& written) {
    Date modified(written, 1);
    char fields[96];
    std::snprintf(fields, sizeof fields, "Last-Modified: %s\r\n", modified.getText());
    sendBodilessHead("304 Not Modified", fields);
}

void HTTPCommunicator::sendUnsatisfiable(uint64_t size) {
    char fields[96];
    std::snprintf(fields, sizeof fields,
                  "Content-Length: 0\r\nContent-Range: bytes */%" PRIu64 "\r\n", size);
    sendBodilessHead("416 Range Not Satisfiable", fields);
}

} // namespace ZARN
