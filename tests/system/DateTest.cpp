/*
 * Pins the text that Date makes of a time from its three sources: given calendar fields, file-time
 * ticks counted from 1601, and the current clock. The fields go through a table of cases, while
 * ticks are built by small helpers from Unix seconds and rendered once with and once without the
 * UTC flag. The current time has no fixed text, so only its shape and year are checked.
 */
#include "system/Date.h"

#include "TimeZoneOverride.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace ZARN;
using namespace ZARN::test;

namespace {

struct RenderCase {
    SystemTime time; // year, month, day of week, day, hour, minute, second, milliseconds
    int gmt;
    const char* text;
};

// Any nonzero flag adds " GMT", -1 and 2 included; 0 leaves it off. The day name comes from the
// day-of-week field as given, and milliseconds are dropped without rounding: 00:00:00 with 999 ms
// stays 00:00:00.
const RenderCase renderCases[] = {
    {{1994, 11, 0, 6, 8, 49, 37, 0}, 1, "Sun, 06 Nov 1994 08:49:37 GMT"},
    {{1994, 11, 0, 6, 8, 49, 37, 0}, 0, "Sun, 06 Nov 1994 08:49:37"},
    {{1994, 11, 0, 6, 8, 49, 37, 0}, -1, "Sun, 06 Nov 1994 08:49:37 GMT"},
    {{2024, 1, 1, 1, 0, 0, 0, 999}, 1, "Mon, 01 Jan 2024 00:00:00 GMT"},
    {{2000, 2, 2, 29, 9, 5, 3, 500}, 2, "Tue, 29 Feb 2000 09:05:03 GMT"},
    {{2023, 3, 3, 15, 12, 30, 45, 0}, 0, "Wed, 15 Mar 2023 12:30:45"},
    {{2023, 4, 4, 20, 23, 59, 59, 0}, 1, "Thu, 20 Apr 2023 23:59:59 GMT"},
    {{2023, 5, 5, 5, 1, 2, 3, 0}, 1, "Fri, 05 May 2023 01:02:03 GMT"},
    {{2023, 6, 6, 10, 10, 10, 10, 0}, 1, "Sat, 10 Jun 2023 10:10:10 GMT"},
    {{2023, 7, 0, 9, 0, 0, 0, 0}, 1, "Sun, 09 Jul 2023 00:00:00 GMT"},
    {{2023, 8, 1, 14, 0, 0, 0, 0}, 1, "Mon, 14 Aug 2023 00:00:00 GMT"},
    {{2023, 9, 2, 19, 0, 0, 0, 0}, 1, "Tue, 19 Sep 2023 00:00:00 GMT"},
    {{2023, 10, 3, 25, 0, 0, 0, 0}, 1, "Wed, 25 Oct 2023 00:00:00 GMT"},
    {{2023, 12, 0, 31, 0, 0, 0, 0}, 1, "Sun, 31 Dec 2023 00:00:00 GMT"},
    // The year is right-aligned in four positions with blanks, and may grow past them.
    {{999, 12, 6, 31, 23, 59, 59, 0}, 1, "Sat, 31 Dec  999 23:59:59 GMT"},
    {{5, 1, 1, 1, 0, 0, 0, 0}, 0, "Mon, 01 Jan    5 00:00:00"},
    {{0, 0, 0, 0, 0, 0, 0, 0}, 1, "Sun, 00 Jan    0 00:00:00 GMT"},
    {{30827, 12, 4, 31, 23, 59, 59, 999}, 1, "Thu, 31 Dec 30827 23:59:59 GMT"},
    // Fields out of range show as they are, with the first day and month for the names.
    {{2023, 0, 7, 32, 24, 60, 61, 0}, 1, "Sun, 32 Jan 2023 24:60:61 GMT"},
    {{2023, 13, 9, 1, 0, 0, 0, 0}, 1, "Sun, 01 Jan 2023 00:00:00 GMT"},
    {{65535, 65535, 65535, 65535, 65535, 65535, 65535, 65535},
     1,
     "Sun, 65535 Jan 65535 65535:65535:65535 GMT"},
};

} // namespace

TEST(Date, RendersTheFieldsAsTheyStand) {
    for (const RenderCase& c : renderCases) {
        Date date(c.time, c.gmt);
        EXPECT_STREQ(date.getText(), c.text);
        // The bytes must come back unchanged even where the text fell back to Sun or Jan for a
        // field out of range.
        EXPECT_EQ(std::memcmp(&date.getTime(), &c.time, sizeof c.time), 0) << c.text;
    }
}

namespace {

// The low half comes first; the narrowing cast keeps just the lower 32 bits, so 1 << 32 becomes
// {0, 1}.
FileTime fileTimeOf(uint64_t ticks) {
    return {static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

constexpr uint64_t ticksPerSecond = 10000000;
constexpr uint64_t unixEpoch = 11644473600ULL * ticksPerSecond; // 1970 in ticks since 1601

// Second 784111777 becomes 7841117770000000 + 116444736000000000 = 124285853770000000 ticks.
uint64_t ticksAtUnix(uint64_t seconds) {
    return unixEpoch + seconds * ticksPerSecond;
}

} // namespace

// A zone fourteen hours east of UTC: no local rendering can pass for UTC in it.
TEST(DateFromFileTime, TheFlagShowsUtcWhateverTheTimeZone) {
    TimeZoneOverride zone("ZRN-14");
    // The third case lies one tick short of 00:00:01 and must still show second 0. Others carry
    // the local date over a month's end: 28 Feb 2100 becomes 1 Mar, as 2100 is no leap year.
    struct {
        uint64_t ticks;
        const char* utc;
        const char* local; // in ZRN-14
    } cases[] = {
        {ticksAtUnix(784111777), "Sun, 06 Nov 1994 08:49:37 GMT", "Sun, 06 Nov 1994 22:49:37"},
        {0, "Mon, 01 Jan 1601 00:00:00 GMT", "Mon, 01 Jan 1601 14:00:00"},
        {unixEpoch + ticksPerSecond - 1, "Thu, 01 Jan 1970 00:00:00 GMT",
         "Thu, 01 Jan 1970 14:00:00"},
        {ticksAtUnix(951825600), "Tue, 29 Feb 2000 12:00:00 GMT", "Wed, 01 Mar 2000 02:00:00"},
        {ticksAtUnix(2208988800ULL), "Sun, 01 Jan 2040 00:00:00 GMT", "Sun, 01 Jan 2040 14:00:00"},
        {ticksAtUnix(4107542399ULL), "Sun, 28 Feb 2100 23:59:59 GMT", "Mon, 01 Mar 2100 13:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(Date(fileTimeOf(c.ticks), 1).getText(), c.utc);
        Date local(fileTimeOf(c.ticks), 0);
        // Holds in whatever zone is in force: the local text lacks just the four characters of "
        // GMT".
        EXPECT_EQ(std::strlen(local.getText()), std::strlen(c.utc) - 4) << local.getText();
        // The exact local text can be foretold only while the override is in effect.
        if (zone.isActive()) {
            EXPECT_STREQ(local.getText(), c.local);
        }
    }
}

TEST(DateFromFileTime, ATimeTheCalendarRefusesRendersAsAllZeroFields) {
    for (int gmt : {1, 0}) {
        // Both values have the top bit set, which Windows refuses to convert. The zero fields must
        // come out for local time too, with no zone offset applied to them.
        for (uint64_t ticks : {~uint64_t{0}, uint64_t{1} << 63}) {
            Date date(fileTimeOf(ticks), gmt);
            EXPECT_STREQ(date.getText(),
                         gmt != 0 ? "Sun, 00 Jan    0 00:00:00 GMT" : "Sun, 00 Jan    0 00:00:00");
            SystemTime zero;
            EXPECT_EQ(std::memcmp(&date.getTime(), &zero, sizeof zero), 0);
        }
    }
}

namespace {

// "Ddd, dd Mmm yyyy hh:mm:ss" with names from the tables.
void expectHttpDateShape(const std::string& text) {
    // The fixed positions below need all 25 characters, so a wrong length ends this helper at
    // once; the calling test goes on.
    ASSERT_EQ(text.size(), 25u) << text;
    EXPECT_NE(std::string("SunMonTueWedThuFriSat").find(text.substr(0, 3)), std::string::npos);
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(text.substr(8, 3)),
              std::string::npos)
        << text;
    for (size_t digit : {5, 6, 12, 13, 14, 15, 17, 18, 20, 21, 23, 24}) {
        EXPECT_TRUE(text[digit] >= '0' && text[digit] <= '9') << text;
    }
    EXPECT_EQ(text.substr(3, 2), ", ");
    EXPECT_EQ(text[19], ':');
    EXPECT_EQ(text[22], ':');
}

} // namespace

TEST(DateNow, UtcCarriesTheSuffixAndLocalDoesNot) {
    std::string utc = Date(1).getText();
    ASSERT_EQ(utc.size(), 29u) << utc;
    EXPECT_EQ(utc.substr(25), " GMT");
    expectHttpDateShape(utc.substr(0, 25));
    expectHttpDateShape(Date(0).getText());

    SystemTime now;
    getSystemTime(now);
    Date date(1);
    EXPECT_GE(date.getTime().year, 2024);
    // The clock was read before the Date was made, so the years are equal, or one apart if New
    // Year fell between.
    EXPECT_GE(date.getTime().year, now.year);
    EXPECT_LE(date.getTime().year, now.year + 1);
}
