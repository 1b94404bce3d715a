/*
 * Reads and writes a TCP connection through calls that return at once, and adds waits with a
 * deadline where a method needs them. The bytes of readAhead from readStart to readEnd have
 * arrived but are not yet taken. readLine and receive use these up before asking the socket for
 * more, so line reads and raw reads can be mixed without losing the byte order. Accepting wraps
 * the new descriptor in a stream of its own, which takes over the listening socket's blocking
 * mode.
 */
#include "net/SocketStream.h"

#include "core/Exception.h"
#include "net/SocketCalls.h"
#include "system/Clock.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace ZARN {

namespace {

// Time left until deadline, in microseconds, for a wait; noLimit stays noLimit.
long long remainingMicroseconds(long long deadline) {
    if (deadline < 0) {
        return SocketStream::noLimit;
    }
    long long now = static_cast<long long>(monotonicMilliseconds());
    // Clock milliseconds become a span in microseconds: deadline 5000 at time 4990 gives 10000. A
    // deadline reached or passed gives 0, which readLine and send take as out of time.
    return deadline > now ? (deadline - now) * 1000 : 0;
}

// A negative span becomes noLimit, which remainingMicroseconds recognises by its sign.
long long deadlineAfter(long long milliseconds) {
    return milliseconds < 0 ? SocketStream::noLimit
                            : static_cast<long long>(monotonicMilliseconds()) + milliseconds;
}

} // namespace

SocketStream::SocketStream() : Socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) {}

SocketStream::SocketStream(int family, int type, int protocol) : Socket(family, type, protocol) {}

SocketStream::SocketStream(NativeSocket accepted, bool acceptedNonBlocking)
    : Socket(accepted, acceptedNonBlocking) {}

SocketStream::~SocketStream() = default;

SocketStream* SocketStream::accept(InetAddress& peer) {
    SocketStream* connection = acceptWaiting(peer);
    // Null means that no connection was waiting; this method reports that as an exception too, for
    // callers that expect a connection.
    if (connection == nullptr) {
        throw InvalidSocketException("StreamSocket,1,accept,Failed to accept a socket",
                                     lastSocketError());
    }
    return connection;
}

// None waiting is the usual end of a round of accepts, not a failure: no exception for it.
SocketStream* SocketStream::acceptWaiting(InetAddress& peer) {
    peer = InetAddress();
    NativeSocket accepted = acceptConnection(getSocket(), peer.getStorage(), nonBlocking);
    if (accepted == invalidSocket) {
        // Read at once, because a later socket call could replace the thread's last error.
        const int code = lastSocketError();
        if (isWouldBlock(code)) {
            return nullptr;
        }
        throw InvalidSocketException("StreamSocket,1,accept,Failed to accept a socket", code);
    }
    // Until the stream exists nothing owns the descriptor, so a failed allocation has to close it
    // here or it would leak.
    try {
        auto* connection = new SocketStream(accepted, nonBlocking);
        connection->peer.getStorage() = peer.getStorage();
        return connection;
    } catch (...) {
        closeSocket(accepted);
        throw;
    }
}

// An LF before the first CR does not end the line, and other bytes may stand between CR and LF.
// "a\nb\r\n" gives 5. When a line arrives as "ab\r" and then "\n", the first call gives 0 and sets
// the flag, and the second gives 1.
int headLineEnd(const char* text, int length, bool& sawCarriageReturn) {
    int lookFrom = 0;
    if (!sawCarriageReturn) {
        const void* cr = std::memchr(text, '\r', static_cast<std::size_t>(length));
        if (cr == nullptr) {
            return 0;
        }
        sawCarriageReturn = true;
        lookFrom = static_cast<int>(static_cast<const char*>(cr) - text);
    }
    const void* lf =
        std::memchr(text + lookFrom, '\n', static_cast<std::size_t>(length - lookFrom));
    return lf != nullptr ? static_cast<int>(static_cast<const char*>(lf) - text) + 1 : 0;
}

int SocketStream::readLine(char* buffer, int size, long long timeoutMilliseconds) {
    NativeSocket s = getSocket();
    // One byte is kept for the closing NUL: size 1 yields an empty string, and size 0 writes
    // nothing.
    int limit = size - 1;
    if (limit <= 0) {
        if (size > 0) {
            buffer[0] = '\0';
        }
        return 0;
    }
    long long deadline = deadlineAfter(timeoutMilliseconds);
    int stored = 0;
    bool sawCarriageReturn = false;
    while (stored < limit) {
        if (readStart == readEnd) {
            // Ask first, wait only when nothing is there: a request has mostly arrived by then.
            long received = fillReadAhead(s);
            if (received < 0 && isWouldBlock(lastSocketError())) {
                long long wait = remainingMicroseconds(deadline);
                if (wait > 0) {
                    beforeWait();
                }
                if (wait == 0 || waitSocket(s, false, wait) <= 0) {
                    break; // out of time, or the wait failed
                }
                // Readiness brings no bytes by itself, so the loop goes back to receive them.
                continue;
            }
            if (received <= 0) {
                seenEnd = received == 0;
                break; // closed or failed
            }
        }
        // A run up to the line's end, or all that came.
        const char* from = readAhead + readStart;
        // Bounded by the buffered bytes and by the caller's remaining room, so neither buffer is
        // overrun.
        int run = std::min(readEnd - readStart, limit - stored);
        int end = headLineEnd(from, run, sawCarriageReturn);
        if (end > 0) {
            // The copy stops at the line's end. With "GET\r\nHost" buffered, 5 of the 9 bytes are
            // copied, readStart moves on by 5, and "Host" stays for the next read.
            run = end;
        }
        std::memcpy(buffer + stored, from, static_cast<std::size_t>(run));
        stored += run;
        readStart += run;
        if (end > 0) {
            break;
        }
    }
    buffer[stored] = '\0';
    return stored;
}

int SocketStream::send(const void* data, int length, int flags, int timeLimitSeconds) {
    NativeSocket s = getSocket();
    if (length <= 0) {
        return 0;
    }
    const char* next = static_cast<const char*>(data);
    int remaining = length;
    long long limit = static_cast<long long>(timeLimitSeconds) * 1000;
    // The deadline measures a stall, not the whole transfer: it is set anew after each send that
    // takes bytes. With a limit of 30 seconds, a peer that makes room every 20 seconds is served
    // to the end.
    long long deadline = deadlineAfter(limit);
    while (remaining > 0) {
        long sent = sendBytes(s, next, static_cast<std::size_t>(remaining), flags);
        if (sent < 0) {
            if (!isWouldBlock(lastSocketError())) {
                break;
            }
            // No room: wait for some, as long as the limit allows.
            long long wait = remainingMicroseconds(deadline);
            if (wait > 0) {
                beforeWait();
            }
            // A wait that timed out (0) does not stop the loop here. The send is tried once more,
            // and if there is still no room after the deadline, the remaining time of 0 ends it.
            if (wait == 0 || waitSocket(s, true, wait) < 0) {
                break;
            }
            continue;
        }
        if (sent > 0) {
            next += sent;
            remaining -= static_cast<int>(sent);
            deadline = deadlineAfter(limit);
        }
    }
    // Less than length tells the caller that the connection failed or the time ran out with part
    // of the data sent.
    return length - remaining;
}

// The buffer is made at the first use: most connections never format, and many wait at once.
int SocketStream::sendFormat(const char* format, ...) {
    if (formatBuffer == nullptr) {
        formatBuffer = std::make_unique<char[]>(formatBufferSize);
    }
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(formatBuffer.get(), formatBufferSize, format, arguments);
    va_end(arguments);
    if (length < 0) {
        return 0;
    }
    // vsnprintf answers the length the whole text would have had, not what it stored. A text of
    // 9000 characters gives 9000 here, but the buffer holds 8191 and a NUL, and sending more would
    // read past it.
    if (length >= formatBufferSize) {
        length = formatBufferSize - 1;
    }
    return send(formatBuffer.get(), length, 0, 30);
}

int SocketStream::receive(void* data, int size) {
    NativeSocket s = getSocket(); // bytes read ahead do not outlive the close
    if (size <= 0) {
        return 0;
    }
    // Buffered bytes are older than those on the socket and must go first. The answer may be short
    // of size: with 10 buffered and size 4, three calls give 4, 4 and 2 before the socket is
    // asked.
    if (readStart < readEnd) {
        int count = readEnd - readStart < size ? readEnd - readStart : size;
        std::memcpy(data, readAhead + readStart, static_cast<std::size_t>(count));
        readStart += count;
        return count;
    }
    long received = receiveBytes(s, data, static_cast<std::size_t>(size));
    if (received < 0) {
        return isWouldBlock(lastSocketError()) ? -1 : 0;
    }
    return static_cast<int>(received);
}

// Call it with no unread bytes left, since it writes from the buffer's start. At the end of the
// connection or on an error the indices stay as they were, so the buffer still counts as empty.
long SocketStream::fillReadAhead(NativeSocket s) {
    long received = receiveBytes(s, readAhead, sizeof readAhead);
    if (received > 0) {
        readStart = 0;
        readEnd = static_cast<int>(received);
    }
    return received;
}

bool SocketStream::takeArrivedInput() {
    if (readStart < readEnd) {
        return true;
    }
    // The end (or a failure) is not kept: the next receive meets it again.
    return fillReadAhead(getSocket()) >= 0 || !isWouldBlock(lastSocketError());
}

int SocketStream::takeMoreInput() {
    // Moves the unread bytes to the front to join the free room behind them: with readStart 1000
    // and readEnd 4096, 3096 bytes move and 1000 become free. The ranges may overlap, hence
    // memmove. A pointer from bufferedBytes must be fetched again after this call.
    if (readStart > 0) {
        std::memmove(readAhead, readAhead + readStart,
                     static_cast<std::size_t>(readEnd - readStart));
        readEnd -= readStart;
        readStart = 0;
    }
    // A receive with no room could answer 0, which would look like the connection's end. Callers
    // can tell a full buffer from a quiet socket by bufferedLength.
    if (readEnd == readAheadSize) {
        return -1;
    }
    long received = receiveBytes(getSocket(), readAhead + readEnd,
                                 static_cast<std::size_t>(readAheadSize - readEnd));
    if (received > 0) {
        readEnd += static_cast<int>(received);
        return static_cast<int>(received);
    }
    if (received < 0 && isWouldBlock(lastSocketError())) {
        return -1;
    }
    return 0;
}

// Time-out and failure both answer false. The wait is on the descriptor passed in, which need not
// be the stream's own, and buffered bytes do not count.
bool SocketStream::waitReadable(NativeSocket s, long long microseconds) {
    return waitSocket(s, false, microseconds) > 0;
}

bool SocketStream::waitWritable(NativeSocket s, long long microseconds) {
    return waitSocket(s, true, microseconds) > 0;
}

} // namespace ZARN
