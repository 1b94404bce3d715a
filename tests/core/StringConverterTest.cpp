/*
 * Converts text to wide characters and back, and checks ASCII, empty and null input. Empty text
 * yields a fresh buffer holding just a terminator, while null yields null, so a caller can tell
 * the two apart.
 */
#include "core/StringConverter.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

namespace {

// Widens by plain cast, which is right for ASCII alone: there a character and its UTF-16 unit have
// the same value.
std::basic_string<WideChar> wide(const char* ascii) {
    std::basic_string<WideChar> w;
    for (const char* p = ascii; *p != '\0'; ++p) {
        w += static_cast<WideChar>(*p);
    }
    return w;
}

} // namespace

TEST(StringConverter, AsciiRoundTrips) {
    StringConverter converter;
    const char* text = "C:\\Program Files\\ZarnWebServer\\ZarnWebServer.exe";
    WideChar* w = converter.toWideChar(text);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::basic_string<WideChar>(w), wide(text));
    char* back = converter.toMultiByte(w);
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back, text);
    // Both results are separate heap buffers that the caller must release.
    release(w);
    release(back);
}

TEST(StringConverter, EmptyTextGivesANewEmptyText) {
    StringConverter converter;
    WideChar* w = converter.toWideChar("");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w[0], 0);
    WideChar nothing[] = {0};
    char* m = converter.toMultiByte(nothing);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0], '\0');
    release(w);
    release(m);
}

TEST(StringConverter, NullGivesNull) {
    StringConverter converter;
    EXPECT_EQ(converter.toWideChar(nullptr), nullptr);
    EXPECT_EQ(converter.toMultiByte(nullptr), nullptr);
}
