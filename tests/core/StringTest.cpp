/*
 * Checks a string class that owns its buffer, through construction, assignment, appending,
 * comparison, replacement and adoption of a foreign buffer. Much of it turns on the difference
 * between having no buffer and holding an empty text, and on calls whose argument points into the
 * string's own buffer.
 */
#include "core/String.h"

#include "core/Exception.h"
#include "core/Memory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ZARN;

TEST(String, TheTwoEmptyStatesAreToldApartByEquals) {
    String none;
    EXPECT_EQ(none.getContents(), nullptr);
    EXPECT_EQ(none.getLength(), 0);
    EXPECT_EQ(none.equals(nullptr), 1);
    EXPECT_EQ(none.equals(""), 0);

    String empty;
    ASSERT_TRUE(empty.set(""));
    EXPECT_NE(empty.getContents(), nullptr);
    EXPECT_EQ(empty.getLength(), 0);
    EXPECT_EQ(empty.equals(nullptr), 0);
    EXPECT_EQ(empty.equals(""), 1);
}

TEST(String, ConstructionCopiesTheText) {
    char text[] = "C:\\www";
    String s(text);
    text[0] = 'D';
    EXPECT_EQ(s.equals("C:\\www"), 1);
    EXPECT_EQ(s.getLength(), 6);

    String fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.getContents(), nullptr);

    String copy(s);
    EXPECT_EQ(copy.equals("C:\\www"), 1);
    EXPECT_NE(copy.getContents(), s.getContents());
    // The braces make this a variable; with parentheses the line would declare a function.
    String copyOfNone{String()};
    EXPECT_EQ(copyOfNone.getContents(), nullptr);
}

TEST(String, AssignmentRules) {
    String s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.equals("abc"), 1) << "a null text leaves the contents";

    s = String("xyz");
    EXPECT_EQ(s.equals("xyz"), 1);

    s = String();
    EXPECT_EQ(s.getContents(), nullptr) << "a string without a buffer empties it";
    EXPECT_EQ(s.getLength(), 0);

    String self("self");
    self = self;
    EXPECT_EQ(self.equals("self"), 1);
}

TEST(String, SetFromItsOwnContents) {
    String s("abcdef");
    // The source lies inside the buffer being replaced, so set must not release or overwrite it
    // before the text is copied.
    ASSERT_TRUE(s.set(s.getContents() + 2));
    EXPECT_EQ(s.equals("cdef"), 1);
    EXPECT_EQ(s.getLength(), 4);
    EXPECT_FALSE(s.set(nullptr));
    EXPECT_EQ(s.equals("cdef"), 1);
}

TEST(String, AppendBuildsInPlace) {
    String path("/");
    path.append("index.html");
    EXPECT_EQ(path.getLength(), 11);
    EXPECT_EQ(path.equals("/index.html"), 1);

    String none;
    none.append("first");
    EXPECT_EQ(none.equals("first"), 1);

    String s("ab");
    s.append(nullptr);
    EXPECT_EQ(s.equals("ab"), 1);
    // The argument is the string's own buffer, which may move or lose its terminator while
    // growing. The old length has to bound the copy: two characters are added to "ab", giving
    // "abab".
    s.append(s.getContents());
    EXPECT_EQ(s.equals("abab"), 1);
    s.append("").append("c");
    EXPECT_EQ(s.equals("ababc"), 1);
    EXPECT_EQ(s.getLength(), 5);
}

// The last two rows separate unsigned from signed order: as a signed char 0x80 is -128 and would
// sort before 0x7f. A prefix sorts before the longer text.
TEST(String, CompareIsUnsignedByteOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"abc", "abc", 0}, {"abc", "abd", -1}, {"abd", "abc", 1},    {"ab", "abc", -1},
        {"abc", "ab", 1},  {"", "a", -1},      {"\x7f", "\x80", -1}, {"\xff", "a", 1},
    };
    for (const Case& c : cases) {
        String a(c.a), b(c.b);
        EXPECT_EQ(a.compare(&b), c.expected) << c.a << " vs " << c.b;
    }
    String a("a");
    // With null or an object that is no String the answer is also 0, so 0 alone does not prove
    // equal texts.
    EXPECT_EQ(a.compare(nullptr), 0);
    Object plain;
    EXPECT_EQ(a.compare(&plain), 0);
}

TEST(String, ReplaceCountsAndLeavesNoneBehind) {
    String path("/dir/file.txt");
    EXPECT_EQ(path.replace('/', '\\'), 2);
    EXPECT_EQ(path.equals("\\dir\\file.txt"), 1);
    EXPECT_EQ(path.replace('/', '\\'), 0);
    String none;
    EXPECT_EQ(none.replace('/', '\\'), 0);
}

TEST(String, AdoptTakesOverAHeapBuffer) {
    String s("old");
    // Three characters and the terminator. After adopt the string owns this buffer, so the test
    // does not release it.
    char* buffer = static_cast<char*>(allocate(4));
    std::memcpy(buffer, "new", 4);
    s.adopt(buffer);
    EXPECT_EQ(s.getContents(), buffer);
    EXPECT_EQ(s.getLength(), 3);

    s.adopt(s.getContents()); // the same buffer is kept, not released
    EXPECT_EQ(s.equals("new"), 1);

    s.adopt(nullptr);
    EXPECT_EQ(s.getContents(), nullptr);
    EXPECT_EQ(s.getLength(), 0);
}
