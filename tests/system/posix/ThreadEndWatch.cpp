#include "ThreadEndWatch.h"

#include <dirent.h>

#include <chrono>
#include <thread>

namespace ZARN {

namespace {

// The threads of this process, as /proc lists them.
long countThreads() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return -1;
    }
    long count = 0;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] != '.') {
            ++count;
        }
    }
    closedir(tasks);
    return count;
}

} // namespace

// POSIX threads of a Thread are detached: nothing to join, so the watch counts threads.
ThreadEndWatch::ThreadEndWatch(const Thread&) : threadsWithout(countThreads() - 1) {}

ThreadEndWatch::~ThreadEndWatch() = default;

bool ThreadEndWatch::waitForEnd(uint32_t milliseconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        long count = countThreads();
        if (count >= 0 && count <= threadsWithout) {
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

} // namespace ZARN
