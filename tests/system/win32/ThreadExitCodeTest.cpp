/*
 * Checks a finished thread's exit code through a ThreadEndWatch, which must duplicate the handle
 * before reset destroys the Thread.
 */
#include "system/Thread.h"

#include "ThreadEndWatch.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZARN;
using namespace ZARN::test;

TEST(ThreadWin32, TheEntryLeavesExitCodeOne) {
    auto thread = std::make_unique<Thread>();
    ASSERT_NE(thread->getThreadHandle(), nullptr);
    ThreadEndWatch watch(*thread);
    thread->start();
    ASSERT_TRUE(thread->wait(10000));
    thread.reset();
    EXPECT_TRUE(watch.waitForEnd(10000));
    EXPECT_EQ(watch.exitCode(), 1);
}
