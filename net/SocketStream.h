#pragma once
#include "core/Format.h"
#include "net/Socket.h"

#include <cstdint>
#include <memory>

namespace ZARN {

// How many of the length bytes at text a request head's line takes up to and including its end,
// the first LF after a CR of the line; 0 when they hold no end. sawCarriageReturn says whether
// the line had a CR before text, and is set when one comes.
int headLineEnd(const char* text, int length, bool& sawCarriageReturn);

// A connected or listening IPv4 or IPv6 TCP socket with a line reader and a timed send loop. One
// thread uses a stream at a time. Waits block in the operating system, never spin.
class SocketStream : public Socket {
public:
    static constexpr int formatBufferSize = 8192;
    static constexpr int readAheadSize = 4096;
    static constexpr long long noLimit = -1;

    // An IPv4 TCP socket.
    SocketStream();
    // A TCP socket of family (AF_INET, AF_INET6); type and protocol as Socket takes them.
    SocketStream(int family, int type, int protocol);
    // Takes over an accepted descriptor, in the mode it was accepted in.
    explicit SocketStream(NativeSocket accepted, bool nonBlocking = false);
    ~SocketStream() override;

    // A new stream for the next connection, owned by the caller; peer receives its address,
    // which the new stream also keeps (getPeer).
    // Throws InvalidSocketException "StreamSocket,1,accept,Failed to accept a socket" with the
    // system's error code (also when nothing was waiting on a non-blocking socket).
    SocketStream* accept(InetAddress& peer);
    // As accept, on a non-blocking socket: null when no connection waits.
    SocketStream* acceptWaiting(InetAddress& peer);

    // Reads one line into buffer: up to and including the first LF that follows a CR seen in
    // this call, or size - 1 bytes, or what came before the peer closed or failed or before
    // timeoutMilliseconds passed. NUL-terminated; answers the number of bytes stored, which may
    // hold a NUL of the peer's: the count, not the first NUL, ends the line. Bytes read ahead but
    // not returned stay for the next call and for receive.
    int readLine(char* buffer, int size, long long timeoutMilliseconds = noLimit);
    // Sends length bytes, waiting for room as needed; gives up when the connection fails or
    // when no byte could be sent for timeLimitSeconds. Answers the number of bytes sent. No
    // single call blocks: on Windows, which has no per-call flag for it, the descriptor is left
    // non-blocking.
    int send(const void* data, int length, int flags, int timeLimitSeconds);
    // Formats into the stream's own buffer (cut at 8191 characters) and sends with a limit of
    // 30 seconds.
    int sendFormat(const char* format, ...) ZARN_PRINTF(2, 3);
    // Takes up to size bytes: those read ahead first, else one receive without waiting.
    // Answers the count, 0 when the connection is gone (closed by the peer or failed), -1 when
    // nothing is there yet.
    int receive(void* data, int size);
    bool hasBufferedInput() const { return readStart < readEnd; }
    // Takes what has come on the socket into the read-ahead buffer, without waiting, unless
    // bytes are buffered already: false when nothing has come yet (a read would wait), true
    // when bytes are buffered or the connection's end or a failure has come (the next read
    // tells which).
    bool takeArrivedInput();
    // Whether a receive has seen the peer's end of the connection.
    bool hasSeenEnd() const { return seenEnd; }

    // The peer's address as accept gave it: still known after the peer has reset the
    // connection. Every address 0 for a stream that was not accepted.
    InetAddress& getPeer() { return peer; }

    // Whether descriptor became readable (writable) within the time-out.
    bool waitReadable(NativeSocket s, long long microseconds);
    bool waitWritable(NativeSocket s, long long microseconds);

    // What is to happen once, on the stream's thread, before the stream first waits for the
    // socket (in readLine, send, or where a caller calls beforeWait: before its own wait, or
    // before long work): what must not be held up by a wait is let go there.
    class HandOn {
    public:
        virtual ~HandOn() = default;
        virtual void beforeWait() = 0;
    };
    // The hand-on for the stream's next wait, or null for none.
    void setHandOn(HandOn* next) { handOn = next; }
    // Runs the hand-on, if one is set, and clears it.
    void beforeWait() {
        if (handOn != nullptr) {
            HandOn* once = handOn;
            handOn = nullptr;
            once->beforeWait();
        }
    }

    // Adds what has come on the socket to the read-ahead bytes, without waiting, while there is
    // room: answers how many bytes came, 0 when the connection's end or a failure has come
    // (the next read meets it again), -1 when nothing is there yet or there is no room.
    int takeMoreInput();
    // The bytes read ahead and not yet taken.
    const char* bufferedBytes() const { return readAhead + readStart; }
    int bufferedLength() const { return readEnd - readStart; }

private:
    // One receive into the empty read-ahead buffer; answers it, as receiveBytes does.
    long fillReadAhead(NativeSocket s);

    std::unique_ptr<char[]> formatBuffer; // made by the first sendFormat
    char readAhead[readAheadSize];
    int readStart = 0;
    int readEnd = 0;
    bool seenEnd = false;
    InetAddress peer;
    HandOn* handOn = nullptr;
};

} // namespace ZARN
