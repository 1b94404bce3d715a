/*
 * Checks how CommandLine cuts a text into arguments: at blanks and tabs, with quotes, and up to a
 * limit. A helper turns the pointers it stores into strings, so a table of cases can compare whole
 * lists. Separate tests cover a null text, the upper limit and who owns the characters.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZARN;

namespace {

// Copies the arguments into strings while line is alive, because the entries point into its
// memory.
std::vector<std::string> split(const char* text, int max = 16) {
    CommandLine line(text);
    // Keeps at least one slot plus a spare, so data() is a real array even for max 0.
    std::vector<char*> vector(static_cast<std::size_t>(max > 0 ? max : 1) + 1, nullptr);
    int count = line.split(vector.data(), max);
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.emplace_back(vector[static_cast<std::size_t>(i)]);
    }
    return arguments;
}

struct Case {
    const char* text;
    int max;
    std::vector<std::string> arguments;
};

// googletest finds this by its name and argument type, and uses it to show a failing case
// readably.
void PrintTo(const Case& c, std::ostream* out) {
    *out << testing::PrintToString(c.text) << " max " << c.max;
}

class Arguments : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(Arguments, SplitAsExpected) {
    const Case& c = GetParam();
    EXPECT_EQ(split(c.text, c.max), c.arguments) << c.text;
}

// A quote inside a word is an ordinary letter (x"y), a lone one at the end gives an empty
// argument, and a closing quote ends its argument even without a blank, so "ab"cd makes two.
INSTANTIATE_TEST_SUITE_P(CommandLine, Arguments,
                         testing::Values(Case{"a b\tc", 16, {"a", "b", "c"}},
                                         Case{"\"c d\"", 16, {"c d"}},
                                         Case{"x\"y z", 16, {"x\"y", "z"}},
                                         Case{"a \"", 16, {"a", ""}},
                                         Case{"\"ab\"cd", 16, {"ab", "cd"}}, Case{"", 16, {}},
                                         Case{"a b c d", 2, {"a", "b"}}, Case{"a b", 0, {}},
                                         Case{"  lead   trail  ", 16, {"lead", "trail"}},
                                         Case{"\"no end here", 16, {"no end here"}},
                                         Case{"prog.exe \"C:\\Program Files\\x\" -v",
                                              16,
                                              {"prog.exe", "C:\\Program Files\\x", "-v"}}));

TEST(CommandLine, NullTextGivesNoArguments) {
    EXPECT_TRUE(split(nullptr).empty());
}

TEST(CommandLine, StoresAtMost260Arguments) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += "a ";
    }
    // max is 1000 and the text has 300 words, so only the class's own limit can give 260.
    EXPECT_EQ(split(text.c_str(), 1000).size(), 260u);
}

TEST(CommandLine, EntriesPointIntoTheObjectsOwnCopy) {
    char text[] = "one two";
    CommandLine line(text);
    char* vector[4] = {};
    ASSERT_EQ(line.split(vector, 4), 2);
    text[0] = 'X';
    EXPECT_STREQ(vector[0], "one");
    EXPECT_STREQ(vector[1], "two");
    EXPECT_NE(vector[0], text);
}
