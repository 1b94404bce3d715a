#pragma once
#include "core/Format.h"
#include "net/InetAddress.h"
#include "net/SocketStream.h"
#include "server/LogText.h"

#include <cstddef>

namespace ZARN {

class ContextLink;

// One connection's log records, appended through its owner's link, in their order. The
// request line's record is held and goes out with the connection's next record in one append,
// so that a small answer's two records cost the log one write; it goes out alone before the
// connection's thread first waits or does long work (as the stream's hand-on, which then runs
// the hand-on it was given), when another is held, and at release. One thread uses it.
class ConnectionLog : public SocketStream::HandOn {
public:
    // The longest request line record: the date, the address and every byte of a 1023-byte
    // line escaped, with its line end.
    static constexpr std::size_t heldSize = 64 + InetAddress::textSize + 4 * 1024;

    explicit ConnectionLog(ContextLink& link) : link(link) {}
    ~ConnectionLog() override;
    ConnectionLog(const ConnectionLog&) = delete;
    ConnectionLog& operator=(const ConnectionLog&) = delete;

    // Holds the length bytes of record (a whole record with its "\r\n"); one longer than
    // heldSize - 1 goes out at once.
    void hold(const char* record, std::size_t length);
    // Appends text (records with their "\r\n"), after the held record.
    void append(const char* text);
    // Formats a record as the owner's logFormat does and appends it.
    void format(const char* format, ...) ZARN_PRINTF(2, 3);
    // The held record goes out now.
    void release();
    // The same where nothing may throw (a destructor's): the record is lost only for want of
    // memory. The destructor calls it.
    void releaseQuietly() noexcept;

    // What the stream is to run before its next wait: the held record goes out, then next.
    void passOn(SocketStream::HandOn* next) { afterRelease = next; }
    void beforeWait() override;

private:
    ContextLink& link;
    SocketStream::HandOn* afterRelease = nullptr;
    // The held record and room for the next one behind it.
    char held[heldSize + recordSize];
    std::size_t heldLength = 0;
};

} // namespace ZARN
