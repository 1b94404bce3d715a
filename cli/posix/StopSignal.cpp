#include "cli/StopSignal.h"

#include <csignal>
#include <ctime>

namespace ZARN {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

// Blocked in every thread (threads inherit the mask), so they arrive only through sigtimedwait.
void installStopSignal() {
    sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

bool waitForStopSignal(int milliseconds) {
    sigset_t set = stopSignals();
    if (milliseconds < 0) {
        int signal = 0;
        return sigwait(&set, &signal) == 0;
    }
    timespec limit = {milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    return sigtimedwait(&set, nullptr, &limit) > 0;
}

} // namespace ZARN
