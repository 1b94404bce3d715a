/*
 * Supplies the POSIX side of the network tests' helpers: socket calls for the test client and the
 * CPU time this process has used.
 */
#include "NetTestPlatform.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace ZARN {

int closeTestSocket(NativeSocket s) {
    return ::close(s);
}

int testSendFlags() {
    return MSG_NOSIGNAL;
}

int waitTestSocketReadable(NativeSocket s, int milliseconds) {
    pollfd entry = {s, POLLIN, 0};
    int ready;
    // A signal may interrupt poll. The wait then starts again with the full time, not with what
    // was left.
    do {
        ready = ::poll(&entry, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    return ready < 0 ? -1 : ready;
}

uint64_t processCpuMilliseconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<uint64_t>(t.tv_sec) * 1000 + static_cast<uint64_t>(t.tv_usec) / 1000;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace ZARN
