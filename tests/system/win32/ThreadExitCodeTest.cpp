#include "system/Thread.h"

#include "ThreadEndWatch.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace ZARN;

namespace {

class SelfDeletingThread : public Thread {
public:
    explicit SelfDeletingThread(std::atomic<int>& destroyed) : destroyed(destroyed) {}
    ~SelfDeletingThread() override { ++destroyed; }
    void run() override { delete this; }

private:
    std::atomic<int>& destroyed;
};

} // namespace

TEST(ThreadWin32, ARunThatDeletesItsObjectLeavesExitCodeOne) {
    std::atomic<int> destroyed{0};
    auto* thread = new SelfDeletingThread(destroyed);
    ThreadEndWatch watch(*thread);
    thread->start();
    ASSERT_TRUE(watch.waitForEnd(10000));
    EXPECT_EQ(watch.exitCode(), 1);
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(ThreadWin32, TheHandleIsARealThreadUntilTheObjectGoes) {
    auto thread = std::make_unique<Thread>();
    ASSERT_NE(thread->getThreadHandle(), nullptr);
    ThreadEndWatch watch(*thread);
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    thread.reset();
    EXPECT_TRUE(watch.waitForEnd(0));
    EXPECT_EQ(watch.exitCode(), 1);
}
