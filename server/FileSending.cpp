// Sending a file: its 200 or 206 head, its bytes as one transfer, and the transfer's end record.
#include "server/HTTPCommunicator.h"

#include "core/TextBuilder.h"
#include "core/Utf8.h"
#include "server/FileTransfer.h"
#include "server/LogText.h"
#include "server/TransferReport.h"
#include "system/Date.h"
#include "system/File.h"

#include <cstring>

namespace ZARN {

namespace {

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
        sendHead(head, static_cast<std::size_t>(headLength));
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
        records.append(record.endLine());
    } else {
        records.format("    Transfer aborted %s\r\n", shownPath.getContents());
    }
}

} // namespace ZARN
