#include "system/Thread.h"

#include "CountingThread.h"
#include "ThreadEndWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace ZARN;
using namespace ZARN::test;

// POSIX threads start running at once; the one waiting for start must be let go when its
// object is destroyed unstarted, or every such Thread would leak a blocked thread.
TEST(ThreadPosix, DestroyingAnUnstartedThreadLetsItsThreadEndWithoutRunning) {
    std::atomic<int> runs{0};
    auto thread = std::make_unique<CountingThread>(runs);
    ThreadEndWatch watch(*thread);
    thread.reset();
    EXPECT_TRUE(watch.waitForEnd(10000));
    EXPECT_EQ(runs.load(), 0);
}

TEST(ThreadPosix, ManyShortThreadsAllEnd) {
    std::atomic<int> runs{0};
    for (int i = 0; i < 50; ++i) {
        auto thread = std::make_unique<CountingThread>(runs);
        ThreadEndWatch watch(*thread);
        thread->start();
        ASSERT_TRUE(thread->wait(10000));
        thread.reset();
        ASSERT_TRUE(watch.waitForEnd(10000)) << "thread " << i;
    }
    EXPECT_EQ(runs.load(), 50);
}
