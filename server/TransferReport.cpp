/*
 * Tells a transfer's owner of its start, progress and end, and cuts the client's name down to one
 * short word for display. The constructor takes an id from the link, which the later notices
 * carry. The finished flag is shared by the constructor, finish() and the destructor, so that only
 * one of them sends the end.
 */
#include "server/TransferReport.h"

#include "server/LogText.h"

#include <cstring>

namespace ZARN {

std::string userAgentProduct(const char* value, std::size_t length) {
    std::size_t start = 0;
    while (start < length && (value[start] == ' ' || value[start] == '\t')) {
        ++start;
    }
    std::size_t end = start;
    // The cut at productLength comes before the escaping, so the escaped text can be longer. Two
    // spaces and "curl/8.5.0 (x86_64)" give start 2 and end 12.
    while (end < length && end - start < productLength && value[end] != ' ' && value[end] != '\t') {
        ++end;
    }
    String shown = escapeForLog(value + start, end - start);
    return shown.getContents() != nullptr ? shown.getContents() : "";
}

// The notices go out only when the owner asked for them as the transfer began; a transfer the
// mark does not count is told of as refused.
TransferReport::TransferReport(ContextLink& link, SocketStream& stream, const char* client,
                               const String& userAgent, const char* path, uint64_t size)
    : link(link), listening(link.wantsTransferNotices()), mark(link) {
    if (!listening) {
        return;
    }
    const char* agent = userAgent.getContents() != nullptr ? userAgent.getContents() : "";
    std::string product = userAgentProduct(agent, std::strlen(agent));
    id = link.transferStarted(client, product.c_str(), path, size, &stream);
    if (!mark.isCounted()) {
        link.transferEnded(id, TransferEnd::refused, 0);
        finished = true;
    }
}

TransferReport::~TransferReport() {
    // A transfer left early, by an exception for example, ends here with the last count that
    // progressed() was given.
    if (id != 0 && !finished) {
        link.transferEnded(id, TransferEnd::aborted, lastSent);
    }
}

void TransferReport::progressed(uint64_t sent) {
    lastSent = sent;
    if (id != 0) {
        link.transferProgress(id, sent);
    }
}

void TransferReport::finish(bool completed, uint64_t sent) {
    if (id != 0 && !finished) {
        link.transferEnded(id, completed ? TransferEnd::completed : TransferEnd::aborted, sent);
    }
    finished = true;
}

} // namespace ZARN
