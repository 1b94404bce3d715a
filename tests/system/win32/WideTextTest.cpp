/*
 * Checks widenUtf8 and narrowText against each other's forms, then with malformed, null and
 * length-limited input.
 */
#include "system/win32/WideName.h"

#include <gtest/gtest.h>

using namespace ZARN;

// Names cross between UTF-8 inside and UTF-16 at the wide API unchanged; broken input becomes
// U+FFFD instead of cutting the text short.
TEST(WideText, Utf8AndUtf16RoundTrip) {
    struct Case {
        const char* utf8;
        const wchar_t* wide;
    } cases[] = {
        {"", L""},
        {"plain.txt", L"plain.txt"},
        {"cr\xC3\xA8me br\xC3\xBBl\xC3\xA9\x65", L"cr\u00E8me br\u00FBl\u00E9\x65"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"\u65E5\u672C\u8A9E"},
        {"\xF0\x9F\x93\xB7", L"\U0001F4F7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(widenUtf8(c.utf8), std::wstring(c.wide)) << c.utf8;
        EXPECT_EQ(narrowText(c.wide), std::string(c.utf8)) << c.utf8;
    }
}

TEST(WideText, BrokenInputBecomesReplacementCharacters) {
    // The literal is split because "\x9Bb" would be read as one hexadecimal escape.
    EXPECT_EQ(widenUtf8("a\x9B"
                        "b"),
              std::wstring(L"a\uFFFDb"));
    // A three-byte sequence cut after two bytes gives one U+FFFD, not one for each byte.
    EXPECT_EQ(widenUtf8("a\xE6\x97"), std::wstring(L"a\uFFFD"));
    // 0xD800 is half of a surrogate pair and has no UTF-8 form; EF BF BD is U+FFFD.
    const wchar_t lone[] = {L'x', 0xD800, L'y', 0};
    EXPECT_EQ(narrowText(lone), std::string("x\xEF\xBF\xBDy"));
    EXPECT_EQ(widenUtf8(nullptr), std::wstring());
    EXPECT_EQ(widenUtf8("abc", 2), std::wstring(L"ab"));
}
