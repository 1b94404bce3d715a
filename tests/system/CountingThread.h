#pragma once
#include "system/Thread.h"

#include <atomic>

namespace ZARN::test {

// Counts its runs in a counter that outlives the object, so a run after destruction shows.
class CountingThread : public Thread {
public:
    explicit CountingThread(std::atomic<int>& runs) : runs(runs) {}
    void run() override { ++runs; }

private:
    std::atomic<int>& runs;
};

} // namespace ZARN::test
