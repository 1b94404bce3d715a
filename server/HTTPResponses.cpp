// The answers of HTTPCommunicator: the file responses, their heads and content types.
#include "server/HTTPCommunicator.h"

#include "core/TextBuilder.h"
#include "core/Trace.h"
#include "core/Utf8.h"
#include "server/FileTransfer.h"
#include "server/LogText.h"
#include "server/Preconditions.h"
#include "server/RequestPath.h"
#include "server/TransferReport.h"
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

const char* textOf(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "";
}

// How much of a file's start tells whether it is UTF-8.
constexpr uint32_t textSample = 4096;

// Whether the file's type (by its name) is one of the two text types that name no charset, so
// that its start is to be read.
bool mayBeUtf8Text(const char* type) {
    return std::strcmp(type, "text/plain") == 0 || std::strcmp(type, "text/html") == 0;
}

} // namespace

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
    stream->send(answer, static_cast<int>(std::strlen(answer)), 0, 30);
}

int HTTPCommunicator::formatHead(const FileFacts& facts, const ByteRange* part, const String& path,
                                 char* head, int headSize) {
    Date now(1);
    Date modified(facts.written, 1);
    // The blank after the server name is kept on purpose (here, in the bodiless heads and the
    // listing's): peers and scripts match the Server line as it has always been sent.
    TextBuilder text(head, static_cast<std::size_t>(headSize));
    text.add("HTTP/1.0 ").add(part != nullptr ? "206 Partial Content" : "200 OK");
    text.add("\r\nMIME-Version: 1.0\r\nServer: ").add(textOf(serverName));
    text.add(" \r\nDate: ").add(now.getText());
    text.add("\r\nContent-Type: ").add(getContentType(path.getContents()));
    if (facts.utf8Text) {
        text.add("; charset=utf-8");
    }
    text.add("\r\nLast-Modified: ").add(modified.getText());
    text.add("\r\nContent-Length: ").addNumber(part != nullptr ? part->length() : facts.size);
    text.add("\r\n");
    if (part != nullptr) {
        text.add("Content-Range: bytes ").addNumber(part->first).add('-').addNumber(part->last);
        text.add('/').addNumber(facts.size).add("\r\n");
    }
    text.add("\r\n");
    return static_cast<int>(text.length());
}

void HTTPCommunicator::sendBodilessHead(const char* status, const char* fields) {
    Date now(1);
    char head[2048];
    TextBuilder text(head, sizeof head);
    text.add("HTTP/1.0 ").add(status).add("\r\nServer: ").add(textOf(serverName));
    text.add(" \r\nDate: ").add(now.getText()).add("\r\n").add(fields).add("\r\n");
    stream->send(head, static_cast<int>(text.length()), 0, 30);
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

int HTTPCommunicator::sendResponse(const String& path) {
    int result = answerFile(path, true);
    trace("HTTPCommunicator::sendResponse terminated\r\n");
    return result;
}

int HTTPCommunicator::sendHeader(const String& path) {
    int result = answerFile(path, false);
    trace("HTTPCommunicator::sendHeader terminated\r\n");
    return result;
}

int HTTPCommunicator::answerFile(const String& path, bool withBody) {
    if (asksForArchive() && answerArchive(path, withBody)) {
        return 0;
    }
    File file;
    String fullPath;
    Opened opened = openRequested(path, file, fullPath);
    // The path is the client's: shown with its control bytes escaped.
    String shownPath =
        escapeForLog(fullPath.getContents(), static_cast<std::size_t>(fullPath.getLength()));
    if (opened != Opened::file) {
        if (opened == Opened::notFound && answerFolder(path, withBody)) {
            return 0;
        }
        sendFailure(opened, withBody);
        owner->logFormat("    Failed to open file: %s\r\n", shownPath.getContents());
        return 0;
    }
    trace("fullpath %s\r\n", fullPath.getContents());
    FileFacts facts{FileTime{}, 0};
    file.getFacts(facts.size, facts.written);
    ByteRange part;
    switch (chooseFileAnswer(request, facts.written, facts.size, unixSecondsNow(), part)) {
    case FileAnswer::notModified:
        sendNotModified(facts.written);
        owner->logFormat("    Not modified %s\r\n", shownPath.getContents());
        break;
    case FileAnswer::unsatisfiable:
        sendUnsatisfiable(facts.size);
        owner->logFormat("    Range not satisfiable %s\r\n", shownPath.getContents());
        break;
    case FileAnswer::part:
        sendFile(file, facts, &part, path, withBody, shownPath);
        break;
    case FileAnswer::whole:
        sendFile(file, facts, nullptr, path, withBody, shownPath);
        break;
    }
    file.close();
    return 1;
}

void HTTPCommunicator::sendFile(File& file, const FileFacts& facts, const ByteRange* part,
                                const String& path, bool withBody, const String& shownPath) {
    FileFacts told = facts;
    // The start is read at its offset, so that the transfer's reads stay where they are; a
    // small file's start is all of it, which the transfer then need not read again.
    char start[textSample];
    uint32_t started = 0;
    if (mayBeUtf8Text(getContentType(path.getContents())) &&
        file.readAt(0, start, sizeof start, &started)) {
        told.utf8Text = isUtf8BeyondAscii(start, started, started == sizeof start);
    }
    char head[2048];
    int headLength = formatHead(told, part, path, head, sizeof head);
    if (!withBody) {
        stream->send(head, headLength, 0, 30);
        return;
    }
    uint64_t length = part != nullptr ? part->length() : facts.size;
    TransferReport report(*owner, *stream, peerAddress.getContents(), request.getUserAgent(),
                          shownPath.getContents(), length);
    if (!report.isCounted()) {
        return; // the owner is cutting every transfer: this one does not begin
    }
    FileTransfer transfer(*stream, file, static_cast<uint64_t>(limits.stallSeconds) * 1000);
    transfer.knowStart(start, started);
    transfer.reportTo(report.sink());
    uint64_t sent = transfer.send(head, headLength, part != nullptr ? part->first : 0, length);
    logTransferEnd(shownPath, sent, length);
    report.finish(sent == length, sent);
}

void HTTPCommunicator::logTransferEnd(const String& shownPath, uint64_t sent, uint64_t length) {
    if (sent == length) {
        LogRecord record;
        record.parts().add("    Transfer completed ").add(shownPath.getContents()).add("  ");
        record.parts().addNumber(sent).add(" bytes");
        owner->appendLog(record.endLine());
    } else {
        owner->logFormat("    Transfer aborted %s\r\n", shownPath.getContents());
    }
}

} // namespace ZARN
