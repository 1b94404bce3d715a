#pragma once
#include "system/Thread.h"

#include <cstdint>

namespace ZARN::test {

// Follows the operating-system thread of a Thread apart from the object, so that a test can
// wait for that thread to be gone even after run has deleted the object or the object was
// destroyed unstarted. Made after the Thread is constructed and before it is started; on POSIX
// it counts the process's threads, so the test runs no other thread that could end meanwhile.
class ThreadEndWatch {
public:
    explicit ThreadEndWatch(const Thread& thread);
    ~ThreadEndWatch();
    ThreadEndWatch(const ThreadEndWatch&) = delete;
    ThreadEndWatch& operator=(const ThreadEndWatch&) = delete;

    // True when the thread ended within milliseconds.
    bool waitForEnd(uint32_t milliseconds);
    // The thread's exit code once it has ended, where the OS keeps one (Windows); -1 otherwise.
    long exitCode() const;

private:
    void* native = nullptr;
    long threadsWithout = 0;
};

} // namespace ZARN::test
