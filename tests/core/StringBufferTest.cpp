/*
 * Appends characters one at a time to follow the buffer's capacity, length and terminator across
 * two growth steps.
 */
#include "core/StringBuffer.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

TEST(StringBuffer, StartsEmptyAndTerminated) {
    StringBuffer b;
    EXPECT_EQ(b.getLength(), 0);
    EXPECT_EQ(b.getCapacity(), 1024);
    EXPECT_STREQ(b.getBuffer(), "");
}

TEST(StringBuffer, GrowsBy128AfterTheFirst1024Characters) {
    StringBuffer b;
    std::string expected;
    for (int i = 0; i < 1024; ++i) {
        char c = static_cast<char>('a' + i % 26);
        ASSERT_TRUE(b.append(c));
        expected += c;
    }
    EXPECT_EQ(b.getCapacity(), 1024);
    ASSERT_TRUE(b.append('!'));
    expected += '!';
    EXPECT_EQ(b.getCapacity(), 1152);
    EXPECT_EQ(b.getLength(), 1025);
    EXPECT_EQ(std::string(b.getBuffer()), expected);

    // Adds 128 characters, taking the length from 1025 to 1153. That is one more than 1152, so a
    // second step of 128 gives 1280, and index 1153 holds the terminator.
    for (int i = 1025; i < 1153; ++i) {
        ASSERT_TRUE(b.append('z'));
    }
    EXPECT_EQ(b.getCapacity(), 1280);
    EXPECT_EQ(b.getBuffer()[1153], '\0');
}
