#pragma once
#include "server/FileTransfer.h"
#include "server/ServerContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZARN {

class SocketStream;

// The product a User-Agent value names first ("curl/8.5.0" of "curl/8.5.0 (x86_64)"), for a
// view of who takes what: its first word, at most productLength bytes of it, escaped as the log
// escapes a client's text; "" for an empty value.
constexpr std::size_t productLength = 64;
std::string userAgentProduct(const char* value, std::size_t length);

// One transfer as its owner sees it: counted in link for the report's life (TransferMark) and,
// when the owner listens, told of as it starts, goes on and ends (the owner's transfer
// notices). Made on the transfer's thread just before its body's first byte, after its head is
// formed; stream stays open until the report is gone.
class TransferReport : public ProgressSink {
public:
    TransferReport(ContextLink& link, SocketStream& stream, const char* client,
                   const String& userAgent, const char* path, uint64_t size);
    // A report not finished ends as aborted (refused when it was not counted).
    ~TransferReport() override;
    TransferReport(const TransferReport&) = delete;
    TransferReport& operator=(const TransferReport&) = delete;

    // False: the link is aborting, and the transfer must not start.
    bool isCounted() const { return mark.isCounted(); }
    // What the transfer's loop tells of its progress: this report, or null when the owner does
    // not listen.
    ProgressSink* sink() { return id != 0 ? this : nullptr; }
    void progressed(uint64_t sent) override;
    // The transfer's end, told after its log record: completed or not, and the bytes sent.
    void finish(bool completed, uint64_t sent);

private:
    ContextLink& link;
    const bool listening; // asked before the mark counts, so that the owner may cut them all
    TransferMark mark;
    uint64_t id = 0; // 0: the owner does not listen
    uint64_t lastSent = 0;
    bool finished = false;
};

} // namespace ZARN
