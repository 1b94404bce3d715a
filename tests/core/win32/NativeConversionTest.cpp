/*
 * Checks on Windows that narrow text is taken and produced as UTF-8, using characters a
 * single-byte code page would encode differently or not at all. Both helpers copy the converted
 * buffer into a standard string before releasing it.
 */
#include "core/StringConverter.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

namespace {

std::wstring toWide(const char* text) {
    WideChar* w = StringConverter().toWideChar(text);
    std::wstring result = w != nullptr ? std::wstring(w) : std::wstring(L"<null>");
    release(w);
    return result;
}

std::string toBytes(const std::wstring& text) {
    char* m = StringConverter().toMultiByte(text.c_str());
    std::string result = m != nullptr ? std::string(m) : "<null>";
    release(m);
    return result;
}

} // namespace

// UTF-8 whatever the ANSI code page of the process: here 1252, where "café" would be 63 61 66 E9.
TEST(Utf8Conversion, ValidTextsRoundTripWhateverTheCodePage) {
    struct Case {
        const char* utf8;
        const wchar_t* utf16;
    } cases[] = {
        {"abc", L"abc"},
        {"caf\xc3\xa9 \xc2\xa9 1", L"caf\u00e9 \u00a9 1"},
        {"\xe6\x97\xa5\xe6\x9c\xac", L"\u65e5\u672c"}, // outside every single-byte code page
        {"\xf0\x9f\x98\x80", L"\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toWide(c.utf8), std::wstring(c.utf16)) << c.utf8;
        EXPECT_EQ(toBytes(c.utf16), std::string(c.utf8)) << c.utf8;
    }
}

TEST(Utf8Conversion, BrokenInputBecomesTheReplacementCharacter) {
    // In UTF-8, E9 opens a three-byte sequence; the text ends right after it, so one replacement
    // character results.
    EXPECT_EQ(toWide("caf\xe9"), std::wstring(L"caf\uFFFD")); // a code page 1252 byte
    // The closing 0 is needed because toBytes receives a pointer and finds the length by its
    // terminator.
    const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
    EXPECT_EQ(toBytes(lone), std::string("a\xef\xbf\xbd") + "b");
}
