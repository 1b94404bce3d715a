// Reading HTTP dates: the three forms, every field's range, and texts that are no date.
#include "system/Date.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

using namespace ZARN;

namespace {

// A copy of text in a block of exactly its size, with no NUL behind it: a read past the end
// is a read outside the block, which the sanitizers report.
std::unique_ptr<char[]> exactCopy(const std::string& text) {
    std::unique_ptr<char[]> copy(new char[text.size() > 0 ? text.size() : 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    return copy;
}

bool parse(const std::string& text, int64_t& seconds) {
    auto copy = exactCopy(text);
    return parseHTTPDate(copy.get(), text.size(), seconds);
}

struct Readable {
    const char* text;
    int64_t seconds;
};

const Readable readable[] = {
    {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
    {"Sunday, 06-Nov-94 08:49:37 GMT", 784111777},
    {"Sun Nov  6 08:49:37 1994", 784111777},
    {"Sun Nov 06 08:49:37 1994", 784111777},
    {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
    {"Wed, 31 Dec 1969 23:59:59 GMT", -1},
    {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},
    {"Tue, 29 Feb 1600 00:00:00 GMT", -11670998400},
    {"Mon, 01 Jan 0001 00:00:00 GMT", -62135596800},
    {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799},
    {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648}, // beyond 32 bits
    {"Fri Dec 31 23:59:59 9999", 253402300799},
    // Two-digit years: 70 to 99 in the 1900s, 00 to 69 in the 2000s.
    {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
    {"Saturday, 01-Jan-00 00:00:00 GMT", 946684800},
    {"Tuesday, 31-Dec-69 23:59:59 GMT", 3155759999},
    // Blanks may follow; the day's name is not checked against the date.
    {"Sun, 06 Nov 1994 08:49:37 GMT   ", 784111777},
    {"Sun Nov  6 08:49:37 1994\t \t", 784111777},
    {"Mon, 06 Nov 1994 08:49:37 GMT", 784111777},
};

const char* const unreadable[] = {
    "",
    " ",
    "Sun, 06 Nov 1994 08:49:37",     // no GMT
    "Sunday, 06-Nov-94 08:49:37",    // no GMT
    "Sun, 06 Nov 1994 08:49:37 UTC", // another zone
    "Sun, 06 Nov 1994 08:49:37 +0000",
    "Sun, 06 Nov 1994 08:49:37 GMTx",
    "Sun, 06 Nov 1994 08:49:37 GMT x",
    "Sun, 06 Nov 1994 08:49:37 GMT\r\n",
    "Sun Nov  6 08:49:37 1994 GMT",
    " Sun, 06 Nov 1994 08:49:37 GMT", // a blank before
    "sun, 06 Nov 1994 08:49:37 GMT",  // names as written
    "Sun, 06 nov 1994 08:49:37 GMT",
    "SUN, 06 NOV 1994 08:49:37 GMT",
    "Sun, 06 Nov 1994 08:49:37 gmt",
    "Sunday, 06 Nov 1994 08:49:37 GMT", // a long name with the short form
    "Sun, 06-Nov-94 08:49:37 GMT",      // a short name with the long form
    "Sund, 06 Nov 1994 08:49:37 GMT",
    "Sun, 6 Nov 1994 08:49:37 GMT", // digits counted
    "Sun, 006 Nov 1994 08:49:37 GMT",
    "Sun, 06 Nov 94 08:49:37 GMT",
    "Sun, 06 Nov 01994 08:49:37 GMT",
    "Sun, 06 Nov 1994 8:49:37 GMT",
    "Sun, 06 Nov 1994 08:49 GMT",
    "Sun, 06 Nov 1994 08:49:37:00 GMT",
    "Sunday, 06-Nov-1994 08:49:37 GMT",
    "Sun Nov 6 08:49:37 1994", // one blank before a one-digit day
    "Sun Nov   6 08:49:37 1994",
    "Sun Nov  6 08:49:37 94",
    "Sun,06 Nov 1994 08:49:37 GMT", // separators counted
    "Sun,  06 Nov 1994 08:49:37 GMT",
    "Sun, 06  Nov 1994 08:49:37 GMT",
    "Sun, 06-Nov-1994 08:49:37 GMT",
    "Sun, 06 Nov 1994T08:49:37 GMT",
    "Sun, +6 Nov 1994 08:49:37 GMT", // signs
    "Sun, -6 Nov 1994 08:49:37 GMT",
    "Sun, 06 Nov -994 08:49:37 GMT",
    "Sun, 00 Nov 1994 08:49:37 GMT", // fields out of range
    "Sun, 31 Nov 1994 08:49:37 GMT",
    "Sun, 32 Jan 1994 08:49:37 GMT",
    "Sun, 29 Feb 1900 08:49:37 GMT",
    "Sun, 29 Feb 2100 08:49:37 GMT",
    "Sun, 30 Feb 2000 08:49:37 GMT",
    "Sun, 06 Nov 0000 08:49:37 GMT",
    "Sun, 06 Nov 1994 24:00:00 GMT",
    "Sun, 06 Nov 1994 08:60:37 GMT",
    "Sun, 06 Nov 1994 08:49:60 GMT",
    "Sun, 99 Nov 1994 99:99:99 GMT",
    "Sunday, 31-Apr-94 08:49:37 GMT",
    "Sun Feb 29 08:49:37 1900",
    "Sun Nov  0 08:49:37 1994",
    "Sun, 06 Foo 1994 08:49:37 GMT",
    "Foo, 06 Nov 1994 08:49:37 GMT",
    "784111777", // no other forms
    "1994-11-06T08:49:37Z",
    "Sun, 06 Nov 1994",
    "\"an entity tag\"",
    "W/\"weak\"",
};

} // namespace

TEST(HTTPDate, ReadsTheThreeForms) {
    for (const Readable& c : readable) {
        int64_t seconds = 42;
        EXPECT_TRUE(parse(c.text, seconds)) << c.text;
        EXPECT_EQ(seconds, c.seconds) << c.text;
    }
}

TEST(HTTPDate, RefusesWhatIsNoDateAndLeavesTheResult) {
    for (const char* text : unreadable) {
        int64_t seconds = 42;
        EXPECT_FALSE(parse(text, seconds)) << '"' << text << '"';
        EXPECT_EQ(seconds, 42) << text;
    }
}

// Every text is cut somewhere by its length: no reader may take a NUL, or what lies behind
// the length, as the rest of the date.
TEST(HTTPDate, ReadsNothingBeyondTheLength) {
    for (std::string text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"}) {
        for (std::size_t length = 0; length < text.size(); ++length) {
            int64_t seconds = 42;
            EXPECT_FALSE(parse(text.substr(0, length), seconds)) << text.substr(0, length);
            // The same prefix inside the whole text: only length counts.
            EXPECT_FALSE(parseHTTPDate(text.c_str(), length, seconds)) << length;
        }
        int64_t seconds = 0;
        EXPECT_FALSE(parse(text + std::string(1, '\0'), seconds)) << "a NUL is garbage";
        EXPECT_FALSE(parse(text + std::string(1, '\0') + " ", seconds));
        EXPECT_TRUE(parse(text + std::string(1000, ' '), seconds)) << "only blanks follow";
    }
    int64_t seconds = 42;
    EXPECT_FALSE(parseHTTPDate(nullptr, 0, seconds));
    EXPECT_FALSE(parse(std::string(1000, 'x'), seconds));
    EXPECT_FALSE(parse("Sun, " + std::string(1000, '9') + " Nov 1994 08:49:37 GMT", seconds));
    EXPECT_EQ(seconds, 42);
}

TEST(HTTPDate, AFileTimeInWholeSecondsRoundedDown) {
    struct {
        uint64_t ticks; // since 1601
        int64_t seconds;
    } cases[] = {
        {116444736000000000ULL, 0},
        {116444736000000000ULL + 9999999, 0}, // a file written late in its second
        {116444736000000000ULL + 10000000, 1},
        {116444736000000000ULL - 1, -1},
        {116444736000000000ULL + 7841117775000000ULL, 784111777},
        {0, -11644473600},
        {0xFFFFFFFFFFFFFFFFULL, 1844674407370 - 11644473600},
    };
    for (const auto& c : cases) {
        FileTime time{static_cast<uint32_t>(c.ticks), static_cast<uint32_t>(c.ticks >> 32)};
        EXPECT_EQ(unixSecondsOf(time), c.seconds) << c.ticks;
    }
}

// The same clock as the Date line of an answer, read back, and as the C library's.
TEST(HTTPDate, TheSecondsNowAreTheClocksOwn) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const Date date(1);
    const int64_t now = unixSecondsNow();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    int64_t shown = 0;
    ASSERT_TRUE(parseHTTPDate(date.getText(), std::strlen(date.getText()), shown));
    // time() may read a coarser clock, a tick behind at the turn of a second.
    EXPECT_GE(now, before - 1);
    EXPECT_LE(now, after + 1);
    EXPECT_GE(now, shown);
    EXPECT_LE(now - shown, after - before + 1);
}
