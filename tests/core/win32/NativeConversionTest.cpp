#include "core/StringConverter.h"

#include "core/Memory.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

// The conversions must agree with the ANSI code page of the process, whatever it is.
TEST(AnsiConversion, AgreesWithTheProcessCodePage) {
    const char text[] = "caf\xe9 \xa9 1";
    wchar_t expected[32] = {};
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, text, -1, expected, 32), 0);
    StringConverter converter;
    WideChar* w = converter.toWideChar(text);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::wstring(w), std::wstring(expected));
    char* back = converter.toMultiByte(w);
    ASSERT_NE(back, nullptr);
    char roundTrip[64] = {};
    WideCharToMultiByte(CP_ACP, 0, expected, -1, roundTrip, 64, nullptr, nullptr);
    EXPECT_STREQ(back, roundTrip);
    release(w);
    release(back);
}

TEST(AnsiConversion, CharactersMissingFromTheCodePageAreReplaced) {
    if (GetACP() == CP_UTF8) {
        GTEST_SKIP() << "every character has a UTF-8 form";
    }
    const wchar_t text[] = {L'a', 0x2603, L'b', 0}; // a snowman has no single-byte form
    char* bytes = StringConverter().toMultiByte(text);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::string(bytes).size(), 3u);
    EXPECT_EQ(bytes[0], 'a');
    EXPECT_EQ(bytes[2], 'b');
    release(bytes);
}
