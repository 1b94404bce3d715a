/*
 * Keeps one process-wide atomic count, so that threads can change and read it without a lock.
 */
#include "system/posix/ThreadBodies.h"

#include <atomic>

namespace ZARN {

namespace {

std::atomic<int> bodies{0};

} // namespace

int activeThreadBodies() {
    return bodies.load();
}

void threadBodyBegins() {
    bodies.fetch_add(1);
}

void threadBodyEnds() {
    bodies.fetch_sub(1);
}

} // namespace ZARN
