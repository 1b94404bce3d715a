#include "system/Thread.h"

#include "CountingThread.h"
#include "ThreadEndWatch.h"
#include "system/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

using namespace ZARN;
using namespace ZARN::test;

namespace {

constexpr uint32_t enough = 10000; // ms: only a fault takes this long

// A run that counts its calls and, when told to, holds until released, so a test can look at
// a thread that is still running.
class HeldThread : public Thread {
public:
    explicit HeldThread(bool hold) : holding(hold) {}

    void run() override {
        ++runs;
        entered.set_value();
        if (holding) {
            released.wait_for(std::chrono::milliseconds(enough));
        }
    }

    void release() { gate.set_value(); }
    bool waitUntilEntered() {
        return enteredFuture.wait_for(std::chrono::milliseconds(enough)) ==
               std::future_status::ready;
    }

    std::atomic<int> runs{0};

private:
    bool holding;
    std::promise<void> entered;
    std::future<void> enteredFuture = entered.get_future();
    std::promise<void> gate;
    std::shared_future<void> released = gate.get_future().share();
};

} // namespace

TEST(Thread, StartLetsRunGoOnceAndAnswersOneThenZero) {
    HeldThread thread(true);
    EXPECT_EQ(thread.start(), 1u);
    ASSERT_TRUE(thread.waitUntilEntered());
    EXPECT_EQ(thread.start(), 0u);
    thread.release();
    ASSERT_TRUE(thread.wait(enough));
    EXPECT_EQ(thread.start(), 0u);
    EXPECT_EQ(thread.runs.load(), 1);
}

TEST(Thread, WaitTimesOutWhileRunIsStillGoingAndSucceedsOnceItReturns) {
    HeldThread thread(true);
    EXPECT_FALSE(thread.wait(20)) << "run cannot have ended before start";
    thread.start();
    ASSERT_TRUE(thread.waitUntilEntered());
    uint64_t before = monotonicMilliseconds();
    EXPECT_FALSE(thread.wait(100));
    // Loose: the wait must not have returned at once (clock ticks of ~16 ms on Windows).
    EXPECT_GE(monotonicMilliseconds() - before, 60u);
    thread.release();
    EXPECT_TRUE(thread.wait(enough));
    EXPECT_TRUE(thread.wait(0)) << "a finished thread stays finished";
    EXPECT_TRUE(thread.wait(Thread::infinite));
}

TEST(Thread, TheBaseRunDoesNothingAndEnds) {
    Thread thread;
    thread.start();
    EXPECT_TRUE(thread.wait(enough));
}

namespace {

// Deletes itself as its last act, as the connection handlers do.
class SelfDeletingThread : public Thread {
public:
    explicit SelfDeletingThread(std::atomic<int>& destroyed) : destroyed(destroyed) {}
    ~SelfDeletingThread() override { ++destroyed; }

    void run() override {
        payload.assign(1000, 'x'); // memory that ASan poisons once the object is gone
        delete this;
    }

private:
    std::atomic<int>& destroyed;
    std::string payload;
};

class ThrowingThread : public Thread {
public:
    void run() override { throw std::runtime_error("out of run"); }
};

} // namespace

// Under ASan any touch of the object after run fails the test; the watch makes the test wait
// until the thread, and so whatever it does after run, is over.
TEST(Thread, ARunThatDeletesItsObjectEndsCleanly) {
    std::atomic<int> destroyed{0};
    auto* thread = new SelfDeletingThread(destroyed);
    ThreadEndWatch watch(*thread);
    thread->start();
    ASSERT_TRUE(watch.waitForEnd(enough));
    EXPECT_EQ(destroyed.load(), 1);
    long code = watch.exitCode(); // the entry's 1, where the OS keeps exit codes
    EXPECT_TRUE(code == -1 || code == 1) << code;
}

TEST(Thread, AnExceptionOutOfRunStaysInsideTheThread) {
    ThrowingThread thread;
    thread.start();
    EXPECT_TRUE(thread.wait(enough));
}

TEST(Thread, DestroyingAnUnstartedThreadNeverRunsIt) {
    std::atomic<int> runs{0};
    auto thread = std::make_unique<CountingThread>(runs);
    thread.reset();
    // Time for a faulty OS thread to reach run on the destroyed object.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(runs.load(), 0);
}
