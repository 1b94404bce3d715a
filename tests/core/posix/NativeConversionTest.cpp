/*
 * Converts between UTF-8 and UTF-16 and checks both directions on valid text, then how broken
 * input turns into U+FFFD. The helpers copy each converted buffer into a standard string and
 * release it, so the tests compare plain values.
 */
#include "core/StringConverter.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

// On POSIX systems the ANSI code page is UTF-8.
namespace {

using Wide = std::u16string;

Wide toWide(const char* text) {
    WideChar* w = StringConverter().toWideChar(text);
    // The marker keeps a null result distinct from an empty text in a failure message.
    Wide result = w != nullptr ? Wide(w) : Wide(u"<null>");
    release(w);
    return result;
}

std::string toBytes(const Wide& text) {
    char* m = StringConverter().toMultiByte(text.c_str());
    std::string result = m != nullptr ? std::string(m) : "<null>";
    release(m);
    return result;
}

} // namespace

TEST(Utf8Conversion, ValidTextsRoundTrip) {
    struct Case {
        const char* utf8;
        Wide utf16;
    } cases[] = {
        {"abc", u"abc"},
        {"\xc3\xa9t\xc3\xa9", u"\u00e9t\u00e9"},
        {"\xe6\x97\xa5\xe6\x9c\xac", u"\u65e5\u672c"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},
        {"\xef\xbf\xbf", u"\uffff"},
        {"\xf4\x8f\xbf\xbf", u"\U0010FFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toWide(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(toBytes(c.utf16), c.utf8) << c.utf8;
    }
}

// A sequence that starts well and is then cut gives one U+FFFD: E6 97 before z becomes a single
// one. Where the second byte is already impossible after the lead, each byte gives its own, so E0
// 80 AF becomes three.
TEST(Utf8Conversion, InvalidBytesBecomeReplacementCharacters) {
    struct Case {
        const char* utf8;
        Wide utf16;
    } cases[] = {
        {"a\x80z", u"a\ufffdz"},                           // stray continuation byte
        {"a\xc3", u"a\ufffd"},                             // cut at the terminator
        {"\xc0\xaf", u"\ufffd\ufffd"},                     // overlong slash
        {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},           // overlong slash, three bytes
        {"\xed\xa0\x80", u"\ufffd\ufffd\ufffd"},           // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"}, // above U+10FFFF
        {"\xe6\x97z", u"\ufffdz"},                         // cut sequence, next character kept
        {"\xff", u"\ufffd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toWide(c.utf8), c.utf16) << testing::PrintToString(c.utf8);
    }
}

TEST(Utf8Conversion, LoneSurrogatesBecomeReplacementCharacters) {
    // The literal is split because "\xbdb" would be read as one hexadecimal escape. EF BF BD is
    // U+FFFD in UTF-8.
    EXPECT_EQ(toBytes(Wide{u'a', char16_t(0xD800), u'b'}), "a\xef\xbf\xbd"
                                                           "b");
    EXPECT_EQ(toBytes(Wide{char16_t(0xDC00)}), "\xef\xbf\xbd");
    // A high surrogate with the terminator after it has no partner; reading on for one would pass
    // the end of the text.
    EXPECT_EQ(toBytes(Wide{char16_t(0xD83D)}), "\xef\xbf\xbd");
}
