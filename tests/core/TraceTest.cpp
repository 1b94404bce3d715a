/*
 * Routes trace output into a vector through a sink function and checks formatting, the length
 * limit, switching the sink off, and delivery from several threads. The vector has no lock of its
 * own: it relies on trace calling the sink under traceLock.
 */
#include "core/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace ZARN;

namespace {

std::vector<std::string> received;
std::atomic<int> inside{0};
std::atomic<bool> overlapped{false};

void collect(const char* text) {
    // fetch_add returns the count before the increment, so anything but 0 means another thread is
    // still inside the sink.
    if (inside.fetch_add(1) != 0) {
        overlapped = true;
    }
    received.emplace_back(text);
    inside.fetch_sub(1);
}

class TraceSinkTest : public testing::Test {
protected:
    void SetUp() override {
        received.clear();
        overlapped = false;
        setTraceSink(collect);
    }
    // The sink is process-wide, so it is taken out again before other tests trace.
    void TearDown() override { setTraceSink(nullptr); }
};

} // namespace

TEST_F(TraceSinkTest, DeliversTheFormattedTextUnchanged) {
    trace("HTTPListener: port %d, root %s\r\n", 8080, "C:\\www");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], "HTTPListener: port 8080, root C:\\www\r\n");
}

TEST_F(TraceSinkTest, CutsLongTextsAt1023Characters) {
    std::string longText(5000, 'x');
    trace("%s", longText.c_str());
    // Exactly 1023 characters must pass uncut, which pins the limit from both sides.
    trace("%s", std::string(1023, 'y').c_str());
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0], std::string(1023, 'x'));
    EXPECT_EQ(received[1], std::string(1023, 'y'));
}

TEST_F(TraceSinkTest, NullSinkStopsTheDelivery) {
    setTraceSink(nullptr);
    trace("lost\r\n");
    EXPECT_TRUE(received.empty());
}

TEST_F(TraceSinkTest, TextsOfConcurrentThreadsArriveWholeAndOneAtATime) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                trace("thread %d line %d\r\n", t, i);
            }
        });
    }
    // All writers have to finish before received is read here without a lock.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(received.size(), 2000u);
    for (const std::string& line : received) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %d line %d\r\n", &t, &i), 2) << line;
        // Rebuilding the line from its two numbers and comparing the whole of it catches mixed or
        // trailing text that sscanf would accept.
        EXPECT_EQ(line, "thread " + std::to_string(t) + " line " + std::to_string(i) + "\r\n");
    }
}

TEST_F(TraceSinkTest, TraceLockIsTheLockHeldDuringOutput) {
    // Another thread holding traceLock keeps trace from delivering.
    traceLock.enter();
    std::thread tracer([] { trace("after\r\n"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Reading the vector is sound while this thread holds the lock. The check must not be a fatal
    // one: returning here would leave the lock held and destroy a joinable thread, which ends the
    // process.
    EXPECT_TRUE(received.empty());
    // Must come before join, as the tracer cannot finish while the lock is held.
    traceLock.leave();
    tracer.join();
    ASSERT_EQ(received.size(), 1u);
}
