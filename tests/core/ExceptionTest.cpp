/*
 * Checks that exceptions own their message text, keep null apart from empty, copy and assign
 * without sharing storage, and can be caught by their own types. Comparing both contents and
 * addresses tells a real copy from a shared pointer.
 */
#include "core/Exception.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ZARN;

TEST(Exception, KeepsItsOwnCopyOfTheMessageAndTheCode) {
    char text[] = "Failed to create a socket";
    Exception e(text, 10047);
    // Changing the caller's buffer would show through if only the pointer had been kept.
    text[0] = 'X';
    EXPECT_STREQ(e.getMessage(), "Failed to create a socket");
    EXPECT_NE(e.getMessage(), text);
    EXPECT_EQ(e.getCode(), 10047);
}

TEST(Exception, NullAndEmptyMessagesAreDistinct) {
    Exception none(nullptr, 0);
    EXPECT_EQ(none.getMessage(), nullptr);
    // Copying must pass null on without trying to duplicate a text.
    Exception noneCopy(none);
    EXPECT_EQ(noneCopy.getMessage(), nullptr);

    Exception empty("", 0);
    ASSERT_NE(empty.getMessage(), nullptr);
    EXPECT_STREQ(empty.getMessage(), "");
}

TEST(Exception, DestroyingACopyLeavesTheSourceIntact) {
    InvalidSocketException source("Socket::getSocket,1,InvalidSocket", 0);
    {
        // The copy dies at the end of this block; if it shared the message, the check after it
        // would read freed memory.
        auto copy = std::make_unique<InvalidSocketException>(source);
        EXPECT_STREQ(copy->getMessage(), source.getMessage());
        EXPECT_NE(copy->getMessage(), source.getMessage());
    }
    EXPECT_STREQ(source.getMessage(), "Socket::getSocket,1,InvalidSocket");

    Exception assigned("other", 1);
    // Replaces a message already held, and through the base type: assigned remains an Exception.
    assigned = source;
    EXPECT_STREQ(assigned.getMessage(), "Socket::getSocket,1,InvalidSocket");
    // Self-assignment must not free the text before copying it.
    assigned = assigned;
    EXPECT_STREQ(assigned.getMessage(), "Socket::getSocket,1,InvalidSocket");
}

// The handlers are tried from top to bottom, so a type derived from one listed earlier would be
// caught there and give the wrong word.
TEST(Exception, SubclassesAreToldApartByType) {
    auto kind = [](int which) -> const char* {
        try {
            switch (which) {
            case 0:
                throw OutOfMemoryException("a", 0);
            case 1:
                throw InvalidSocketException("b", 0);
            case 2:
                throw InvalidHandleException("c", 0);
            case 3:
                throw AlreadyOpenedException("d", 0);
            default:
                throw InvalidWindowException("e", 0);
            }
        } catch (const OutOfMemoryException&) {
            return "memory";
        } catch (const InvalidSocketException&) {
            return "socket";
        } catch (const InvalidHandleException&) {
            return "handle";
        } catch (const AlreadyOpenedException&) {
            return "opened";
        } catch (const InvalidWindowException&) {
            return "window";
        }
    };
    EXPECT_STREQ(kind(0), "memory");
    EXPECT_STREQ(kind(1), "socket");
    EXPECT_STREQ(kind(2), "handle");
    EXPECT_STREQ(kind(3), "opened");
    EXPECT_STREQ(kind(4), "window");
}
