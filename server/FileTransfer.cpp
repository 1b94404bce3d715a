#include "server/FileTransfer.h"

#include "core/Trace.h"
#include "net/SocketCalls.h"
#include "net/SocketSelector.h"
#include "system/Clock.h"
#include "system/File.h"

#include <cstring>
#include <memory>

namespace ZARN {

ProgressPace::ProgressPace(ProgressSink* sink) : sink(sink) {
    if (sink != nullptr) {
        next = monotonicMilliseconds() + ProgressSink::intervalMilliseconds;
    }
}

void ProgressPace::offer(uint64_t sent) {
    if (sink != nullptr) {
        offer(sent, monotonicMilliseconds());
    }
}

void ProgressPace::pass(uint64_t sent, uint64_t now) {
    next = now + ProgressSink::intervalMilliseconds;
    told = sent;
    sink->progressed(sent);
}

FileTransfer::FileTransfer(SocketStream& stream, File& file, uint64_t stallMilliseconds)
    : stream(stream), file(&file), source(nullptr), stall(stallMilliseconds), chunk(transferChunk) {
}

FileTransfer::FileTransfer(SocketStream& stream, ByteSource& source, uint64_t stallMilliseconds)
    : stream(stream), file(nullptr), source(&source), stall(stallMilliseconds), chunk(sourceChunk) {
}

// The head goes out together with the first piece of the file, so that a small file costs one
// segment.
uint64_t FileTransfer::send(const char* head, int headLength, uint64_t first, uint64_t length) {
    if (file != nullptr && start != nullptr && first + length <= startLength) {
        return sendKnown(head, headLength, first, length);
    }
    bool direct = file != nullptr && canSendFile();
    std::unique_ptr<char[]> buffer;
    if (!direct) {
        if (first > 0 && !(file != nullptr ? file->seek(first) : source->seek(first))) {
            trace("File seek failed.\r\n");
            return 0;
        }
        buffer.reset(new char[static_cast<std::size_t>(headLength) + chunk]);
        std::memcpy(buffer.get(), head, static_cast<std::size_t>(headLength));
    }
    int pending = headLength; // head bytes still to go in front of the next piece
    stream.setNonBlocking(true);
    if (length > (direct ? static_cast<uint64_t>(directChunk) : static_cast<uint64_t>(chunk))) {
        // More than one piece: the last, short one must not wait for the acknowledgement of
        // the one before. And a transfer that long is no moment's work: what must not wait
        // for it (the lead of the accepting threads) goes now, as before a wait.
        stream.setNoDelay(true);
        stream.beforeWait();
    }
    InputDrain input{0, stream.hasSeenEnd()};
    ProgressPace pace(progress);
    uint64_t deadline = monotonicMilliseconds() + stall;
    uint64_t total = 0;
    // A fresh connection has room for the first piece: no need to ask.
    bool writable = true;
    while (pending > 0 || total < length) {
        if (!writable && !waitToSend(input, deadline)) {
            break;
        }
        const uint64_t totalBefore = total;
        const int pendingBefore = pending;
        uint64_t left = length - total;
        bool goOn =
            direct ? sendDirect(head + (headLength - pending), pending, total, first + total, left)
                   : sendBuffered(buffer.get(), pending, total, left);
        if (!goOn) {
            break;
        }
        writable = total != totalBefore || pending != pendingBefore;
        if (writable) {
            const uint64_t now = monotonicMilliseconds();
            deadline = now + stall;
            pace.offer(total, now);
        }
    }
    return total;
}

// Takes what the client has sent, in large reads, until nothing more is there, the client's
// end has come or the budget is spent.
void FileTransfer::drainInput(InputDrain& input) {
    char scratch[16384];
    while (!input.over && (stream.hasBufferedInput() || input.taken < inputBudget)) {
        std::size_t want = sizeof scratch;
        if (!stream.hasBufferedInput() && inputBudget - input.taken < want) {
            want = inputBudget - input.taken;
        }
        int received = stream.receive(scratch, static_cast<int>(want));
        if (received < 0) {
            return; // nothing more for now
        }
        if (received == 0) {
            input.over = true; // the client's end, or a failure that the next send reports
            return;
        }
        input.taken += static_cast<std::size_t>(received);
    }
}

// Waits until the socket has room or the deadline passes, taking the client's input meanwhile
// as long as it is still read. False when the transfer must end: out of time, or the wait
// failed.
bool FileTransfer::waitToSend(InputDrain& input, uint64_t deadline) {
    SocketSelector selector(0, 0);
    for (;;) {
        uint64_t now = monotonicMilliseconds();
        if (now >= deadline) {
            trace("Transfer stalled.\r\n");
            return false;
        }
        uint64_t wait = deadline - now;
        selector.setTimeout(static_cast<long>(wait / 1000), static_cast<long>(wait % 1000) * 1000);
        selector.clear();
        bool reading = !input.over && input.taken < inputBudget;
        if (reading) {
            selector.addRead(&stream);
        }
        selector.addWrite(&stream);
        stream.beforeWait();
        int ready = selector.select();
        if (ready < 0) {
            trace("Socket error\r\n");
            return false;
        }
        if (reading && selector.isReadable(&stream)) {
            drainInput(input);
        }
        if (selector.isWritable(&stream)) {
            return true;
        }
    }
}

// The head and bytes of the start known, in one send within the stall limit.
uint64_t FileTransfer::sendKnown(const char* head, int headLength, uint64_t first,
                                 uint64_t length) {
    // One buffer for the head and the body, on the stack for a small file's.
    char joined[8192];
    std::unique_ptr<char[]> larger;
    std::size_t size = static_cast<std::size_t>(headLength) + static_cast<std::size_t>(length);
    char* answer = joined;
    if (size > sizeof joined) {
        larger.reset(new char[size]);
        answer = larger.get();
    }
    std::memcpy(answer, head, static_cast<std::size_t>(headLength));
    std::memcpy(answer + headLength, start + first, static_cast<std::size_t>(length));
    stream.setNonBlocking(true);
    const uint64_t seconds = stall < 1000 ? 1 : (stall + 999) / 1000;
    // The whole answer: held for the close, whose FIN it shares a segment with.
    int sent =
        stream.send(answer, static_cast<int>(size), sendHeldForClose, static_cast<int>(seconds));
    if (sent <= headLength) {
        return 0;
    }
    return static_cast<uint64_t>(sent - headLength);
}

// One piece through sendFileBytes; the socket may take less than offered.
bool FileTransfer::sendDirect(const char* head, int& pending, uint64_t& total, uint64_t at,
                              uint64_t left) {
    std::size_t piece = left < directChunk ? static_cast<std::size_t>(left) : directChunk;
    long sent = sendFileBytes(stream.getSocket(), head, static_cast<std::size_t>(pending),
                              file->getHandle(), at, piece);
    if (sent < 0) {
        if (isWouldBlock(lastSocketError())) {
            return true;
        }
        trace("Connection closed.\r\n");
        return false;
    }
    if (sent == 0 && pending == 0) {
        trace("File end or read error.\r\n"); // the file is shorter than it was
        return false;
    }
    if (sent <= pending) {
        pending -= static_cast<int>(sent);
    } else {
        total += static_cast<uint64_t>(sent - pending);
        pending = 0;
    }
    return true;
}

// One piece read into buffer, behind the head bytes still pending, and sent whole; the send's
// own limit is the stall limit in whole seconds, at least one.
bool FileTransfer::sendBuffered(char* buffer, int& pending, uint64_t& total, uint64_t left) {
    uint32_t count = left < static_cast<uint64_t>(chunk) ? static_cast<uint32_t>(left) : chunk;
    uint32_t read = 0;
    if (file != nullptr) {
        file->read(buffer + pending, count, &read);
    } else {
        source->read(buffer + pending, count, &read);
    }
    if (read == 0 && pending == 0) {
        trace("File end or read error.\r\n");
        return false;
    }
    int length = pending + static_cast<int>(read);
    const uint64_t seconds = stall < 1000 ? 1 : (stall + 999) / 1000;
    int sent = stream.send(buffer, length, 0, static_cast<int>(seconds));
    if (sent < length) {
        if (sent > pending) {
            total += static_cast<uint64_t>(sent - pending);
        }
        trace("Connection closed.\r\n");
        return false;
    }
    total += read;
    pending = 0;
    return true;
}

} // namespace ZARN
