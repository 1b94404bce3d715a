/*
 * Checks that a CriticalSection can be entered again by its holder and keeps other threads out.
 */
#include "core/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace ZARN;

TEST(CriticalSection, IsReentrantForItsHolder) {
    CriticalSection lock;
    lock.enter();
    lock.enter();
    lock.leave();
    lock.leave();
    // Getting here is the proof: a lock that is not reentrant would block at the second enter.
    SUCCEED();
}

TEST(CriticalSection, ExcludesOtherThreads) {
    CriticalSection lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                lock.enter();
                // Reading and writing apart widens the gap in which an unlocked thread would lose
                // a count; 4 threads times 20000 make 80000.
                long seen = counter;
                counter = seen + 1;
                lock.leave();
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(counter, 80000);
}
