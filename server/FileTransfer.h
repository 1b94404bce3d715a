#pragma once
#include "net/SocketStream.h"

#include <cstddef>
#include <cstdint>

namespace ZARN {

class File;

// Bytes read in order, as from a file, for a transfer of what is no one file.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Moves where the next read starts to offset; false when it cannot.
    virtual bool seek(uint64_t offset) = 0;
    // Up to count bytes into buffer; *bytesRead 0 (or false) at the end or on a failure.
    virtual bool read(void* buffer, uint32_t count, uint32_t* bytesRead) = 0;
};

// Told how far a transfer has got: the body's bytes sent so far, growing from call to call.
class ProgressSink {
public:
    // The least time between two calls for one transfer.
    static constexpr uint64_t intervalMilliseconds = 250;
    virtual ~ProgressSink() = default;
    virtual void progressed(uint64_t sent) = 0;
};

// Passes a transfer's progress on to a sink at most every intervalMilliseconds, and only when it
// grew; without a sink it reads no clock and calls nothing.
class ProgressPace {
public:
    explicit ProgressPace(ProgressSink* sink);
    // sent bytes have gone; now, when given, is monotonicMilliseconds() as just read.
    void offer(uint64_t sent);
    void offer(uint64_t sent, uint64_t now) {
        if (sink != nullptr && now >= next && sent > told) {
            pass(sent, now);
        }
    }

private:
    void pass(uint64_t sent, uint64_t now);

    ProgressSink* const sink;
    uint64_t next = 0;
    uint64_t told = 0;
};

// Sends an answer's head and then bytes of an open file (or a source) over a connected stream,
// on the calling thread. The transfer ends after the length asked for, at the end of the file (a
// file that shrank) or where the source ends or fails, when a send fails (the client has gone),
// or when the client took no byte for the stall limit. What the client sends meanwhile is read
// and dropped up to inputBudget bytes and then left unread; its half-close is no reason to stop.
// Neither the stream nor the file is owned; one transfer at a time.
class FileTransfer {
public:
    // The most read into memory and sent at once where the system cannot send from its cache.
    static constexpr int transferChunk = 65536;
    // The same for a source, whose own work per byte (a zip's checksum) pays for fewer, larger
    // steps; one such buffer per transfer of a source.
    static constexpr int sourceChunk = 262144;
    // Where the system sends files from its cache, the most offered to one call.
    static constexpr std::size_t directChunk = 4 << 20;
    // What a client may send during a transfer and have read (and dropped); beyond it, the
    // rest waits unread, so that an upload costs the server no more than this.
    static constexpr std::size_t inputBudget = 65536;

    // stallMilliseconds: how long the client may take no byte before the transfer is given up.
    FileTransfer(SocketStream& stream, File& file, uint64_t stallMilliseconds);
    // The same loop over the bytes of source, read into memory piece by piece.
    FileTransfer(SocketStream& stream, ByteSource& source, uint64_t stallMilliseconds);

    // The file's first count bytes, read already (kept by the caller until send returns): an
    // answer that lies within them is sent from them, without a read of the file.
    void knowStart(const char* bytes, uint32_t count) {
        start = bytes;
        startLength = count;
    }
    // What is told of the file bytes sent (not the head's) while send runs; null: nothing. Not
    // owned.
    void reportTo(ProgressSink* sink) { progress = sink; }
    // Sends headLength bytes of head (none: 0) and then length bytes of the file from byte
    // first on; answers the number of file bytes sent, length when all went.
    uint64_t send(const char* head, int headLength, uint64_t first, uint64_t length);

private:
    // What the transfer has taken of the client's input, and whether its end has come.
    struct InputDrain {
        std::size_t taken;
        bool over;
    };
    void drainInput(InputDrain& input);
    bool waitToSend(InputDrain& input, uint64_t deadline);
    // One step of the transfer each; false when the transfer ends. sendDirect sends from file
    // offset at, sendBuffered from where the file's reads stand.
    bool sendDirect(const char* head, int& pending, uint64_t& total, uint64_t at, uint64_t left);
    bool sendBuffered(char* buffer, int& pending, uint64_t& total, uint64_t left);
    uint64_t sendKnown(const char* head, int headLength, uint64_t first, uint64_t length);

    SocketStream& stream;
    File* file;         // null for a source
    ByteSource* source; // null for a file
    const uint64_t stall;
    const int chunk; // what one buffered step reads and sends at most
    const char* start = nullptr;
    uint32_t startLength = 0;
    ProgressSink* progress = nullptr;
};

} // namespace ZARN
