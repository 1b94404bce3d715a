#include "core/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

TEST(Utf8, ValidSequencesAndWhatIsNone) {
    struct Case {
        std::string bytes;
        std::size_t length;
        uint32_t codePoint; // 7 where none is read
    } cases[] = {
        {"\xC2\x80", 2, 0x80},
        {"\xC2\x9B", 2, 0x9B},
        {"\xC3\xA9x", 2, 0xE9},
        {"\xE6\x97\xA5", 3, 0x65E5},
        {"\xE2\x80\xAE", 3, 0x202E},
        {"\xEF\xBF\xBF", 3, 0xFFFF},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"A", 0, 7},
        {"\x9B", 0, 7},                 // a continuation byte alone
        {"\xC2", 0, 7},                 // cut short
        {"\xE6\x97", 0, 7},             // cut short
        {"\xC2\x1B", 0, 7},             // not followed by a continuation
        {"\xC0\x80", 0, 7},             // overlong NUL
        {"\xC1\xBF", 0, 7},             // overlong
        {"\xE0\x82\x9B", 0, 7},         // overlong U+009B
        {"\xF0\x80\x80\x9B", 0, 7},     // overlong U+009B
        {"\xED\xA0\x80", 0, 7},         // a surrogate
        {"\xF4\x90\x80\x80", 0, 7},     // beyond U+10FFFF
        {"\xF8\x88\x80\x80\x80", 0, 7}, // five bytes
        {"\xFF", 0, 7},
    };
    for (const Case& c : cases) {
        uint32_t codePoint = 7;
        EXPECT_EQ(utf8Sequence(c.bytes.data(), c.bytes.size(), codePoint), c.length)
            << testing::PrintToString(c.bytes);
        EXPECT_EQ(codePoint, c.codePoint) << testing::PrintToString(c.bytes);
    }
    uint32_t codePoint = 7;
    EXPECT_EQ(utf8Sequence("\xE6\x97\xA5", 2, codePoint), 0u) << "reads no byte beyond left";
}

TEST(Utf8, DirectionControls) {
    for (uint32_t c : {0x061Cu, 0x200Eu, 0x200Fu, 0x202Au, 0x202Bu, 0x202Cu, 0x202Du, 0x202Eu,
                       0x2066u, 0x2067u, 0x2068u, 0x2069u}) {
        EXPECT_TRUE(isDirectionControl(c)) << std::hex << c;
    }
    for (uint32_t c : {0x0061u, 0x061Bu, 0x061Du, 0x200Du, 0x2010u, 0x2029u, 0x202Fu, 0x2065u,
                       0x206Au, 0x65E5u}) {
        EXPECT_FALSE(isDirectionControl(c)) << std::hex << c;
    }
}

// The start of a text file is taken for UTF-8 when every byte beyond ASCII is part of a valid
// sequence, one at least is there, and only the end of what was read may cut one short.
TEST(Utf8, TextBeyondAscii) {
    struct Case {
        const char* name;
        std::string bytes;
        bool whole; // the answer for a whole text
        bool cut;   // for the start of a longer one
    } cases[] = {
        {"empty", "", false, false},
        {"ASCII only", "plain text\r\n\t", false, false},
        {"NUL is ASCII", std::string("a\0b", 3), false, false},
        {"two bytes",
         "Gr\xC3\xBC\xC3\x9F"
         "e",
         true, true},
        {"three bytes", "\xE6\x97\xA5\xE6\x9C\xAC", true, true},
        {"four bytes", "\xF0\x9F\x98\x80!", true, true},
        {"highest", "\xF4\x8F\xBF\xBF", true, true},
        {"Latin-1",
         "Gr\xFC\xDF"
         "e",
         false, false},
        {"lone continuation",
         "a\x80"
         "b",
         false, false},
        {"lead without continuation",
         "\xC3"
         "a",
         false, false},
        {"overlong two bytes", "\xC0\xAF", false, false},
        {"overlong three bytes", "\xE0\x80\xAF", false, false},
        {"overlong four bytes", "\xF0\x80\x80\xAF", false, false},
        {"surrogate", "\xED\xA0\x80", false, false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false, false},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", false, false},
        {"FF", "ok \xFF", false, false},
        {"valid then invalid", "\xC3\xA9\xFF", false, false},
        {"cut after a two-byte lead", "ok \xC3", false, true},
        {"cut in three bytes", "ok \xE6\x97", false, true},
        {"cut after a lead of three", "ok \xE6", false, true},
        {"cut in four bytes", "ok \xF0\x9F\x98", false, true},
        {"cut start of an overlong", "ok \xE0\x80", false, false},
        {"cut start of a surrogate", "ok \xED\xA0", false, false},
        {"cut start beyond U+10FFFF", "ok \xF4\x90", false, false},
        {"cut bad lead", "ok \xC1", false, false},
        {"cut lead F5", "ok \xF5", false, false},
        {"cut lone continuation", "ok \x80", false, false},
        {"cut follows ASCII only", "abc\xC3", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isUtf8BeyondAscii(c.bytes.data(), c.bytes.size(), false), c.whole) << c.name;
        EXPECT_EQ(isUtf8BeyondAscii(c.bytes.data(), c.bytes.size(), true), c.cut) << c.name;
    }
}

// The scan skips ASCII a word at a time: a byte beyond ASCII is found at every place of a word,
// in the first word and after several.
TEST(Utf8, ABytePastASCIIIsFoundWhereverItLies) {
    for (std::size_t before = 0; before < 20; ++before) {
        for (std::size_t after : {0, 1, 7, 8, 13}) {
            std::string ascii(before, 'a');
            std::string tail(after, 'z');
            std::string letter = ascii + "\xC3\xA9" + tail;
            std::string latin1 = ascii + "\xE9" + tail;
            EXPECT_EQ(asciiRun(letter.data(), letter.size()), before);
            EXPECT_TRUE(isUtf8BeyondAscii(letter.data(), letter.size(), false)) << before;
            EXPECT_FALSE(isUtf8BeyondAscii(latin1.data(), latin1.size(), false)) << before;
            std::string cut = ascii + tail + "\xC3";
            EXPECT_EQ(isUtf8BeyondAscii(cut.data(), cut.size(), true), true) << before;
            std::string plain = ascii + tail;
            EXPECT_EQ(asciiRun(plain.data(), plain.size()), plain.size());
            EXPECT_FALSE(isUtf8BeyondAscii(plain.data(), plain.size(), false));
        }
    }
}
