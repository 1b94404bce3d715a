/*
 * Builds text in a fixed buffer supplied by the caller and compares it with what snprintf
 * produces, including where a short buffer cuts it. Calls chain, and the text stays terminated at
 * every size tried.
 */
#include "core/TextBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace ZARN;

namespace {

// What snprintf makes of the same pieces in a buffer of the same size: the builder must cut
// where it cuts.
std::string printed(std::size_t size, const char* format, const char* text, unsigned long long n) {
    // The X filling makes a missing terminator visible. Returning through c_str() drops everything
    // from the terminator on.
    std::string buffer(size, 'X');
    std::snprintf(&buffer[0], size, format, text, n);
    return buffer.c_str();
}

} // namespace

TEST(TextBuilder, NumbersAsPrintfShowsThem) {
    struct Case {
        uint64_t value;
        int width;
        char pad;
        const char* text;
    } cases[] = {
        {0, 0, '0', "0"},
        {7, 2, '0', "07"},
        {123, 2, '0', "123"}, // a width is a least, never a most
        {5, 4, ' ', "   5"},
        {1994, 4, ' ', "1994"},
        {18446744073709551615ULL, 0, '0', "18446744073709551615"},
    };
    for (const Case& c : cases) {
        char buffer[64];
        TextBuilder text(buffer, sizeof buffer);
        text.addNumber(c.value, c.width, c.pad);
        EXPECT_STREQ(text.text(), c.text) << c.value;
        EXPECT_FALSE(text.wasCut());
    }
}

// The whole text "path /a1234" has 11 characters and needs 12 bytes. Size 11 therefore keeps 10
// characters and reports a cut, size 12 is the first that does not, and size 1 leaves room for the
// terminator alone.
TEST(TextBuilder, CutsWhereSnprintfCutsAndStaysTerminated) {
    for (std::size_t size : {1, 2, 5, 9, 10, 11, 12, 40}) {
        std::string buffer(size, 'X');
        TextBuilder text(&buffer[0], size);
        // The null text must add nothing, since the expected text has no trace of it.
        text.add("path ").add(static_cast<const char*>(nullptr)).add("/a").addNumber(1234);
        const std::string expected = printed(size, "path %s%llu", "/a", 1234);
        EXPECT_EQ(std::string(text.text()), expected) << size;
        EXPECT_EQ(text.length(), expected.size());
        EXPECT_EQ(text.wasCut(), expected.size() < std::strlen("path /a1234")) << size;
        EXPECT_EQ(buffer[text.length()], '\0');
    }
}

TEST(TextBuilder, TakesBytesOfAGivenLengthAndSingleCharacters) {
    char buffer[16];
    TextBuilder text(buffer, sizeof buffer);
    // The explicit length takes "abc" from the longer literal, and a length of 0 adds nothing.
    text.add("abcdef", 3).add('-').add("", 0).add('z');
    EXPECT_STREQ(text.text(), "abc-z");
    EXPECT_EQ(text.length(), 5u);
}
