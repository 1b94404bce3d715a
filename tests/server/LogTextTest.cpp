// What a client's text looks like in a record: control bytes of every kind and the characters
// that turn the shown text around are escaped, letters are kept.
#include "server/LogText.h"

#include <gtest/gtest.h>

#include <string>

using namespace ZARN;

namespace {

std::string shownOf(const String& s) {
    return s.getContents() != nullptr ? s.getContents() : "";
}

} // namespace

TEST(LogText, EscapesEveryControlAndKeepsLetters) {
    struct Case {
        std::string sent;
        std::string logged;
        std::string console; // escapeForConsole: the same, but tab, CR and LF stay
    } cases[] = {
        {"GET /a\x01\x1B[2J\x7F HTTP/1.0", "GET /a\\x01\\x1B[2J\\x7F HTTP/1.0",
         "GET /a\\x01\\x1B[2J\\x7F HTTP/1.0"},
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A", "a\tb\r\n"},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        // C1 controls: the 8-bit CSI alone, and in UTF-8.
        {"GET /\x9B[2J", "GET /\\x9B[2J", "GET /\\x9B[2J"},
        {"GET /\xC2\x9B[2J", "GET /\\xC2\\x9B[2J", "GET /\\xC2\\x9B[2J"},
        {"\xC2\x80|\xC2\x85|\xC2\x9F", "\\xC2\\x80|\\xC2\\x85|\\xC2\\x9F",
         "\\xC2\\x80|\\xC2\\x85|\\xC2\\x9F"},
        {"\x80|\x9F|\xC2", "\\x80|\\x9F|\xC2", "\\x80|\\x9F|\xC2"},
        // A sequence cut short or overlong is no letter: its bytes 0x80 - 0x9F are escaped.
        {"\xE6\x97", "\xE6\\x97", "\xE6\\x97"},
        {"\xE6\x97\x1B", "\xE6\\x97\\x1B", "\xE6\\x97\\x1B"},
        {"\xC1\x9B", "\xC1\\x9B", "\xC1\\x9B"},
        {"\xE0\x82\x9B", "\xE0\\x82\\x9B", "\xE0\\x82\\x9B"},
        // Letters, their continuation bytes of 0x80 - 0x9F included, and bytes beyond 0x9F.
        {"/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt",
         "/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt"},
        {"caf\xC3\xA9 \xE2\x80\x99 \xC2\xA0 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x80\x99 \xC2\xA0 \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x80\x99 \xC2\xA0 \xF0\x9F\x98\x80"},
        {"caf\xE9 \xFF", "caf\xE9 \xFF", "caf\xE9 \xFF"},
        // The characters that reorder the text around them.
        {"rtl\xE2\x80\xAEtxt.exe", "rtl\\xE2\\x80\\xAEtxt.exe", "rtl\\xE2\\x80\\xAEtxt.exe"},
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
         "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD",
         "\\xE2\\x80\\xAA\\xE2\\x80\\xAB\\xE2\\x80\\xAC\\xE2\\x80\\xAD"},
        {"\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9",
         "\\xE2\\x81\\xA6\\xE2\\x81\\xA7\\xE2\\x81\\xA8\\xE2\\x81\\xA9"},
        {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C",
         "\\xE2\\x80\\x8E\\xE2\\x80\\x8F\\xD8\\x9C"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownOf(escapeForLog(c.sent.data(), c.sent.size())), c.logged)
            << testing::PrintToString(c.sent);
        EXPECT_EQ(shownOf(escapeForConsole(c.sent.data(), c.sent.size())), c.console)
            << testing::PrintToString(c.sent);
        char record[recordSize];
        TextBuilder builder(record, sizeof record);
        addForLog(builder, c.sent.data(), c.sent.size());
        EXPECT_EQ(std::string(builder.text()), c.logged) << testing::PrintToString(c.sent);
    }
}
