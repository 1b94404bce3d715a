#include "system/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace ZARN;

// The time-outs of the socket waits count in this clock: it must move forward in milliseconds.
TEST(Clock, MonotonicMillisecondsFollowTheTimePassing) {
    uint64_t before = monotonicMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    uint64_t after = monotonicMilliseconds();
    EXPECT_GE(after - before, 90u); // loose: the Windows tick is about 16 ms
    EXPECT_LT(after - before, 60000u);
}
