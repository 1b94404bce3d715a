#pragma once
#include "core/Object.h"
#include "net/SocketStream.h"

namespace ZARN {

// The descriptor sets of one wait for several sockets, 64 descriptors each at most, as a
// Winsock fd_set.
class SocketSelector : public Object {
public:
    static constexpr int capacity = 64;

    SocketSelector(long seconds, long microseconds);

    void clear();
    // The descriptor's index in the read set; capacity when the set is full, 0 for null.
    int addRead(SocketStream* stream);
    void addWrite(SocketStream* stream);
    // Waits until a descriptor is ready or the time-out passes; answers the number of ready
    // descriptors, 0 on time-out, -1 on failure.
    int select();
    bool isReadable(SocketStream* stream) const;
    bool isWritable(SocketStream* stream) const;
    void setTimeout(long seconds, long microseconds);

private:
    struct Set {
        NativeSocket sockets[capacity];
        bool ready[capacity];
        int count = 0;

        int add(NativeSocket s);
        bool holdsReady(NativeSocket s) const;
    };

    // The per-OS wait over both sets.
    static int wait(Set& reads, Set& writes, long long microseconds);

    Set readSet;
    Set writeSet;
    long long timeout;
};

} // namespace ZARN
