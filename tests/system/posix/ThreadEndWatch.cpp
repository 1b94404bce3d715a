#include "ThreadEndWatch.h"

#include "system/posix/ThreadBodies.h"

#include <chrono>
#include <thread>

namespace ZARN::test {

// The pool's OS threads outlive the Thread objects they run, so the watch waits until no
// more of those lives are under way than before this one began.
ThreadEndWatch::ThreadEndWatch(const Thread&) : threadsWithout(activeThreadBodies() - 1) {}

ThreadEndWatch::~ThreadEndWatch() = default;

bool ThreadEndWatch::waitForEnd(uint32_t milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (activeThreadBodies() <= threadsWithout) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

long ThreadEndWatch::exitCode() const {
    return -1;
}

} // namespace ZARN::test
