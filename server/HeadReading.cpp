// Reading the request head: its lines up to the empty one, within the head's limits, and the
// log records of the lines that hold GET.
#include "server/HTTPCommunicator.h"

#include "core/TextBuilder.h"
#include "core/Trace.h"
#include "net/InetAddress.h"
#include "server/LogText.h"
#include "system/Clock.h"
#include "system/Date.h"

#include <string_view>

namespace ZARN {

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

// The peer's address is the one accept gave: asking the socket fails once the client has reset
// the connection. A line cut at the reader's limit or by the client's close still ends its
// record. The whole line is shown, a NUL in it too.
void HTTPCommunicator::logRequestLine(const char* line, std::size_t length) {
    Date now(0);
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
        length -= 2; // the head reader's line end; the record's own follows
    }
    // One append, so that entries of concurrent handlers never mix; held, so that it goes with
    // the connection's next record. Room for the longest.
    char entry[ConnectionLog::heldSize];
    TextBuilder record(entry, sizeof entry);
    record.add(now.getText()).add(" [").add(peerAddress.getContents()).add("]  ");
    addForLog(record, line, length);
    record.add("\r\n");
    records.hold(entry, record.length());
    stream->setHandOn(&records); // again, should an earlier wait have run it
}

} // namespace ZARN
