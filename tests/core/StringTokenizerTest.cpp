/*
 * Splits request-like lines at blanks, tabs and commas, with double quotes protecting delimiters.
 * Most cases run through tokensOf, which calls nextToken until it answers null; the rest look at
 * what the receiver holds once the text is used up, and at null and very long input.
 */
#include "core/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZARN;

namespace {

const char* const requestDelimiters = " \t,";

// Every non-null result of nextToken, in order, with the token it gave.
std::vector<std::string> tokensOf(const char* text) {
    StringTokenizer tokenizer(text, requestDelimiters);
    std::vector<std::string> tokens;
    String token;
    // The bound ends the loop even if nextToken never answers null; a case with 100 tokens or more
    // would be cut here.
    for (int guard = 0; guard < 100 && tokenizer.nextToken(token) != nullptr; ++guard) {
        tokens.emplace_back(token.getContents());
    }
    return tokens;
}

struct Case {
    const char* text;
    std::vector<std::string> tokens;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << testing::PrintToString(c.text);
}

class Tokens : public testing::TestWithParam<Case> {};

} // namespace

TEST_P(Tokens, SplitAsExpected) {
    EXPECT_EQ(tokensOf(GetParam().text), GetParam().tokens) << GetParam().text;
}

// A run of delimiters counts as one, yet a text of nothing but delimiters gives one empty token
// and an empty text gives none. Text right after a closing quote joins the token, as in "ab"cd
// giving abcd, whereas a new quoted part starts another, as in "a""b" giving a and b.
INSTANTIATE_TEST_SUITE_P(
    StringTokenizer, Tokens,
    testing::Values(Case{"GET /index.html HTTP/1.0\r\n", {"GET", "/index.html", "HTTP/1.0\r\n"}},
                    Case{"say \"a b\",c", {"say", "a b", "c"}}, Case{"x \"\"y", {"x", "", "y"}},
                    Case{" \t, ", {""}}, Case{"\"a b\"", {"a b"}}, Case{"\"ab\"cd", {"abcd"}},
                    Case{"GET\t/a,b", {"GET", "/a", "b"}}, Case{"a  b", {"a", "b"}},
                    Case{"\"a", {"a"}}, Case{"a\"", {"a"}}, Case{"\"", {""}}, Case{"\"\"", {""}},
                    Case{"GET", {"GET"}}, Case{"", {}}, Case{"\"a\"\"b\"", {"a", "b"}},
                    Case{"\"a\" \"b c\"", {"a", "b c"}}));

TEST(StringTokenizer, ReceiverAfterTheEnd) {
    StringTokenizer tokenizer("GET", requestDelimiters);
    String token;
    EXPECT_NE(tokenizer.nextToken(token), nullptr);
    EXPECT_EQ(token.equals("GET"), 1);

    token = "untouched";
    EXPECT_EQ(tokenizer.nextToken(token), nullptr);
    EXPECT_EQ(token.equals(""), 1) << "the call that first answers null gives the empty text";

    token = "untouched";
    EXPECT_EQ(tokenizer.nextToken(token), nullptr);
    EXPECT_EQ(token.equals("untouched"), 1) << "later calls leave the receiver alone";
}

TEST(StringTokenizer, NullTextIsExhaustedAtOnce) {
    StringTokenizer tokenizer(nullptr, requestDelimiters);
    String token("kept");
    EXPECT_EQ(tokenizer.nextToken(token), nullptr);
    EXPECT_EQ(token.equals("kept"), 1);
}

TEST(StringTokenizer, LongTokensAreCollectedWhole) {
    std::string path = "/" + std::string(3000, 'p');
    std::string line = "GET " + path + " HTTP/1.0";
    EXPECT_EQ(tokensOf(line.c_str()), (std::vector<std::string>{"GET", path, "HTTP/1.0"}));
}
