/*
 * Gathers descriptors in a read set and a write set, waits on both together, and then answers per
 * stream whether it was ready. A round goes clear, addRead and addWrite, select, then isReadable
 * and isWritable; the sets keep their sockets until clear.
 */
#include "net/SocketSelector.h"

namespace ZARN {

int SocketSelector::Set::add(NativeSocket s) {
    for (int i = 0; i < count; ++i) {
        // A descriptor added twice keeps its first index and takes one place.
        if (sockets[i] == s) {
            return i;
        }
    }
    if (count == capacity) {
        return capacity;
    }
    sockets[count] = s;
    ready[count] = false;
    return count++;
}

bool SocketSelector::Set::holdsReady(NativeSocket s) const {
    for (int i = 0; i < count; ++i) {
        if (sockets[i] == s) {
            return ready[i];
        }
    }
    return false;
}

SocketSelector::SocketSelector(long seconds, long microseconds) {
    setTimeout(seconds, microseconds);
}

void SocketSelector::setTimeout(long seconds, long microseconds) {
    // Widened before multiplying, since long may have 32 bits and 2148 seconds would overflow it.
    // 2 seconds and 500000 microseconds give 2500000.
    timeout = static_cast<long long>(seconds) * 1000000 + microseconds;
}

void SocketSelector::clear() {
    readSet.count = 0;
    writeSet.count = 0;
}

int SocketSelector::addRead(SocketStream* stream) {
    return stream == nullptr ? 0 : readSet.add(stream->getSocket());
}

void SocketSelector::addWrite(SocketStream* stream) {
    if (stream != nullptr) {
        writeSet.add(stream->getSocket());
    }
}

int SocketSelector::select() {
    return wait(readSet, writeSet, timeout);
}

bool SocketSelector::isReadable(SocketStream* stream) const {
    return stream != nullptr && readSet.holdsReady(stream->getSocket());
}

bool SocketSelector::isWritable(SocketStream* stream) const {
    return stream != nullptr && writeSet.holdsReady(stream->getSocket());
}

} // namespace ZARN
